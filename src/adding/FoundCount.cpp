#include "adding/FoundCount.h"

#include "library/FoundCounter.h"
#include "library/ImageLibrary.h"
#include "platform/MainDelivery.h"

namespace vt {

namespace {

constexpr std::chrono::milliseconds kFoundTick { 250 };

} // namespace

FoundCount::FoundCount(ImageLibrary& library)
    : m_library(library)
{
}

void FoundCount::start(qint64 loose, bool fresh)
{
    if (fresh) {
        m_library.addFoundCounter->reset();
        m_library.addFound.set(0);
    }
    if (loose > 0)
        m_library.addFoundCounter->add(loose);
    if (m_ticker)
        return;
    const std::uint64_t ticker = ++m_tickers;
    m_ticker = ticker;
    MainDelivery::post(this, [this, ticker] { tick(ticker); });
}

void FoundCount::tick(std::uint64_t ticker)
{
    if (m_ticker != ticker)
        return;
    if (!m_library.isScanning.get()) {
        m_ticker.reset();
        return;
    }
    const qint64 n = m_library.addFoundCounter->value();
    if (n != m_library.addFound.get())
        m_library.addFound.set(n);
    auto next = [this, ticker] { tick(ticker); };
    if (seams.tickAfter)
        seams.tickAfter(kFoundTick, std::move(next));
    else
        MainDelivery::after(kFoundTick, this, std::move(next));
}

} // namespace vt
