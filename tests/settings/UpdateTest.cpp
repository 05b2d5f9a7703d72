/*
 * Tests the update path from stored settings to the alert a user sees: settings are judged ready,
 * a signed feed is read, versions are compared, and the checker or its controller reports the
 * result. Signer makes real Ed25519 keys and feeds, so signatures are verified for real. Most
 * checker tests replace the network with FakeFeed and collect alerts through the present hook,
 * while the controller test fetches from a small local server. Timing is tested through the
 * schedule timer and through delayUntilNextCheck with a fixed clock.
 */
#include "settings/UpdateChecker.h"
#include "settings/UpdateFeed.h"
#include "settings/UpdateSettings.h"
#include "settings/UpdateSwitchModel.h"

#include "SettingsFixtures.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimeZone>

#include <openssl/evp.h>

#include <gtest/gtest.h>

#include <memory>

using namespace vt;

namespace {

// An Ed25519 key pair made for the test, signing feeds as a release would.
class Signer {
public:
    // Each Signer generates a fresh key, so a second one serves as the wrong key. The unique_ptr
    // owns the key and frees it with OpenSSL's own function.
    Signer()
        : m_key(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"), &EVP_PKEY_free)
    {
    }

    // An Ed25519 public key is 32 raw bytes. size goes in as the room in the buffer and comes back
    // as the length written.
    QByteArray publicKey() const
    {
        unsigned char raw[32];
        size_t size = sizeof raw;
        EVP_PKEY_get_raw_public_key(m_key.get(), raw, &size);
        return QByteArray(reinterpret_cast<const char*>(raw), qsizetype(size));
    }

    // Ed25519 signs the whole message in one call, so EVP_DigestSign is used without separate
    // update and final steps. The digest argument stays null because the algorithm fixes its own
    // hash. The signature is 64 bytes.
    QByteArray sign(const QByteArray& message) const
    {
        std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
        EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, m_key.get());
        unsigned char signature[64];
        size_t size = sizeof signature;
        EVP_DigestSign(context.get(), signature, &size,
            reinterpret_cast<const unsigned char*>(message.constData()), size_t(message.size()));
        return QByteArray(reinterpret_cast<const char*>(signature), qsizetype(size));
    }

    QByteArray feed(const QByteArray& document) const { return feed(document, sign(document)); }

    // Wraps a document and a signature as two base64 strings in one JSON object. The signature
    // covers the document's raw bytes, not their base64 text. It is taken as given, so a test can
    // pair a document with a signature that does not belong to it.
    static QByteArray feed(const QByteArray& document, const QByteArray& signature)
    {
        QJsonObject outer;
        outer.insert("feed", QString::fromLatin1(document.toBase64()));
        outer.insert("signature", QString::fromLatin1(signature.toBase64()));
        return QJsonDocument(outer).toJson(QJsonDocument::Compact);
    }

    // "1.3.0" becomes the document {"version":"1.3.0"}, which is then signed and wrapped.
    QByteArray versionFeed(const QString& version) const
    {
        return feed(QJsonDocument(QJsonObject { { "version", version } }).toJson(QJsonDocument::Compact));
    }

private:
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> m_key;
};

// An invalid QVariant leaves its key out of the map, so info({}, kGoodKey) has no feed address at
// all rather than an empty one.
QVariantMap info(const QVariant& feed, const QVariant& key)
{
    QVariantMap map;
    if (feed.isValid())
        map.insert(UpdateSettings::kFeedURLKey, feed);
    if (key.isValid())
        map.insert(UpdateSettings::kPublicKeyKey, key);
    return map;
}

// 32 equal bytes, written as 44 base64 characters. It has the right form for the readiness tests
// and signs nothing.
const QString kGoodKey = QString::fromLatin1(QByteArray(32, 'k').toBase64());

// A feed address served by the test: each fetch answers with what `answer` holds then.
struct FakeFeed {
    // body and problem are read at each fetch, so a test changes them between checks to change the
    // next answer.
    QByteArray body;
    QString problem;
    int fetches = 0;
    bool holdBack = false;
    UpdateController::Reply pending;

    // The function keeps a pointer to this object, so a FakeFeed is declared before the checker
    // that uses it. It replies before it returns, which lets a test look at the alerts right after
    // checkForUpdates().
    UpdateController::Fetcher fetcher()
    {
        return [this](const QUrl& url, UpdateController::Reply reply) {
            EXPECT_EQ(url.scheme(), QString("https"));
            ++fetches;
            if (holdBack)
                pending = reply;
            else
                reply(body, problem);
        };
    }
};

} // namespace

TEST(UpdateSettingsTest, OnlyAnHttpsAddressWithAHostAndA32ByteKeyIsReady)
{
    struct Case {
        const char* name;
        QVariantMap information;
        bool ready;
    };
    // The bad keys of 31 and 33 bytes also take 44 base64 characters, just like a good one: they
    // differ only in padding. Only the decoded length tells them apart, so a check on the length
    // of the text would let them through. A line break or space around a good key is refused too,
    // not trimmed.
    const Case cases[] = {
        { "ready", info("https://updates.example.org/feed.json", kGoodKey), true },
        { "scheme in capitals", info("HTTPS://updates.example.org/feed.json", kGoodKey), true },
        { "empty", {}, false },
        { "no feed", info({}, kGoodKey), false },
        { "no key", info("https://updates.example.org/feed.json", {}), false },
        { "http", info("http://updates.example.org/feed.json", kGoodKey), false },
        { "not a url", info("not a url", kGoodKey), false },
        { "no host", info("https:///feed.json", kGoodKey), false },
        { "feed as number", info(42, kGoodKey), false },
        { "key as date", info("https://u.example.org/f", QDateTime::currentDateTimeUtc()), false },
        { "31 bytes", info("https://u.example.org/f", QString::fromLatin1(QByteArray(31, 'k').toBase64())),
            false },
        { "33 bytes", info("https://u.example.org/f", QString::fromLatin1(QByteArray(33, 'k').toBase64())),
            false },
        { "trailing line break", info("https://u.example.org/f", kGoodKey + "\n"), false },
        { "spaces", info("https://u.example.org/f", " " + kGoodKey), false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(UpdateSettings::isReady(c.information), c.ready) << c.name;
}

TEST(UpdateSettingsTest, TheInformationKeepsTheStoredTypes)
{
    test::Defaults defaults;
    EXPECT_TRUE(UpdateSettings::information(*defaults).isEmpty());
    // The number must come back as a number. Turned into a string on the way, it would reach
    // isReady as text and lose the type that marks it as wrong.
    defaults->set(UpdateSettings::kFeedURLKey, 7);
    defaults->set(UpdateSettings::kPublicKeyKey, kGoodKey);
    const QVariantMap read = UpdateSettings::information(*defaults);
    EXPECT_NE(read.value(UpdateSettings::kFeedURLKey).typeId(), QMetaType::QString);
    EXPECT_FALSE(UpdateSettings::isReady(read));
}

TEST(UpdateFeedTest, ASignedFeedGivesItsVersion)
{
    Signer signer;
    const UpdateFeed::Outcome outcome = UpdateFeed::read(signer.versionFeed("2.10.1"), signer.publicKey());
    EXPECT_EQ(outcome.status, UpdateFeed::Outcome::Status::ok);
    EXPECT_EQ(outcome.version, QString("2.10.1"));
}

TEST(UpdateFeedTest, AFeedSignedWithTheOpenSSLToolIsRead)
{
    // Signed by `openssl pkeyutl -sign -rawin` with the key of RFC 8032, test 1.
    QFile file(QStringLiteral(VT_SOURCE_DIR "/fuzz/seeds/update_feed/signed"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The 32-byte public key that goes with the stored signature, written as 64 hex digits.
    const QByteArray key
        = QByteArray::fromHex("d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a");
    const UpdateFeed::Outcome outcome = UpdateFeed::read(bytes, key);
    EXPECT_EQ(outcome.status, UpdateFeed::Outcome::Status::ok);
    EXPECT_EQ(outcome.version, QString("1.4.0"));
    // The same bytes under a fresh key fail, so the result above rests on the signature and not
    // just on a readable document.
    EXPECT_EQ(
        UpdateFeed::read(bytes, Signer().publicKey()).status, UpdateFeed::Outcome::Status::badSignature);
}

TEST(UpdateFeedTest, FeedsThatAreNotSignedByTheKeyOrNotFeedsAreRefused)
{
    using Status = UpdateFeed::Outcome::Status;
    Signer signer;
    Signer other;
    const QByteArray document = R"({"version":"9.0"})";
    // Same length and form as the signed document, with one digit changed.
    QByteArray tampered = document;
    tampered.replace("9.0", "9.1");
    struct Case {
        const char* name;
        QByteArray bytes;
        Status status;
    };
    // The expected status shows the order of the checks. Spaces one byte over the limit give
    // tooLarge, not notAFeed, so size is judged before the JSON. A signature cut from 64 to 63
    // bytes is still readable base64 and counts as a bad signature. The last three cases are
    // properly signed and fail only on what the document says.
    const Case cases[] = {
        { "other key", other.feed(document), Status::badSignature },
        { "changed document", Signer::feed(tampered, signer.sign(document)), Status::badSignature },
        { "short signature", Signer::feed(document, signer.sign(document).left(63)), Status::badSignature },
        { "not json", "version 9.0", Status::notAFeed },
        { "array", "[1,2]", Status::notAFeed },
        { "signature not base64", R"({"feed":"eyJ2ZXJzaW9uIjoiOS4wIn0=","signature":"**"})",
            Status::notAFeed },
        { "signature as number", R"({"feed":"eyJ2ZXJzaW9uIjoiOS4wIn0=","signature":5})", Status::notAFeed },
        { "too large", QByteArray(UpdateFeed::kMaxBytes + 1, ' '), Status::tooLarge },
        { "no version", signer.feed(R"({"release":"9.0"})"), Status::noVersion },
        { "version not numbers", signer.feed(R"({"version":"9.0; rm -rf ~"})"), Status::noVersion },
        { "document not json", signer.feed("9.0"), Status::noVersion },
    };
    for (const Case& c : cases) {
        const UpdateFeed::Outcome outcome = UpdateFeed::read(c.bytes, signer.publicKey());
        EXPECT_EQ(outcome.status, c.status) << c.name;
        // A refused feed hands out no version, even when its document holds one.
        EXPECT_TRUE(outcome.version.isEmpty()) << c.name;
    }
}

TEST(UpdateFeedTest, VersionsCompareByTheirNumbers)
{
    // Parts compare as numbers: 10 is above 9, though as text "0.10.0" sorts before "0.9.9". A
    // missing part counts as zero, so 1.0.1 is newer than 1.0 while 1.0.0 equals it.
    EXPECT_TRUE(UpdateFeed::isNewer("0.10.0", "0.9.9"));
    EXPECT_TRUE(UpdateFeed::isNewer("1.0.1", "1.0"));
    EXPECT_FALSE(UpdateFeed::isNewer("1.0.0", "1.0"));
    EXPECT_FALSE(UpdateFeed::isNewer("0.9", "0.10"));
    // A malformed version on either side makes the answer false, even where the first numbers
    // alone (1 against 0, 2 against 1) would say newer.
    EXPECT_FALSE(UpdateFeed::isNewer("1..0", "0.1"));
    EXPECT_FALSE(UpdateFeed::isNewer("2", "1.x"));
    EXPECT_FALSE(UpdateFeed::isVersion("1.2.3.1234567890"));
    EXPECT_TRUE(UpdateFeed::isVersion("10.0.2"));
}

TEST(UpdateCheckerTest, WithoutSettingsItSaysWhyEachTimeAndMakesNoController)
{
    test::Defaults defaults;
    UpdateChecker checker(*defaults);
    QList<UpdateChecker::Alert> shown;
    // The hook receives each alert, so the test can count and read them.
    checker.present = [&](const UpdateChecker::Alert& alert) { shown.append(alert); };
    checker.start();
    checker.checkForUpdates();
    checker.checkForUpdates();
    EXPECT_FALSE(checker.controller());
    // Two alerts for two requests: start() stays silent when the settings are absent, and the
    // second request is answered like the first.
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0].message, QString("Vantorelle cannot check for updates yet."));
    EXPECT_EQ(shown[0].informative,
        QString(
            "This copy of Vantorelle does not have its update address yet. It is added before Vantorelle is "
            "released."));

    // The automatic-check choice is only stored.
    checker.setAutomaticallyChecks(true);
    EXPECT_EQ(defaults->object(UpdateSettings::kAutomaticallyChecksKey), PlistValue(true));
    EXPECT_TRUE(checker.automaticallyChecks());
    checker.setAutomaticallyChecks(false);
    EXPECT_EQ(defaults->object(UpdateSettings::kAutomaticallyChecksKey), PlistValue(false));
}

TEST(UpdateCheckerTest, ACheckTellsOnlyWhatTheSignedFeedSays)
{
    Signer signer;
    test::Defaults defaults;
    defaults->set(UpdateSettings::kFeedURLKey, "https://updates.example.org/feed.json");
    defaults->set(UpdateSettings::kPublicKeyKey, QString::fromLatin1(signer.publicKey().toBase64()));
    FakeFeed feed;
    UpdateChecker checker(*defaults, feed.fetcher());
    QList<UpdateChecker::Alert> shown;
    checker.present = [&](const UpdateChecker::Alert& alert) { shown.append(alert); };
    checker.start();
    ASSERT_TRUE(checker.controller());
    // Pinned, so that the outcome does not depend on the version being built: 1.3.0 is newer and
    // 1.2.0 is the same.
    checker.controller()->currentVersion = "1.2.0";
    // Automatic checks are off: nothing was fetched at start.
    EXPECT_EQ(feed.fetches, 0);

    feed.body = signer.versionFeed("1.3.0");
    checker.checkForUpdates();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.last().message, QString("Vantorelle 1.3.0 is available."));
    // A check also stores its date, from which the next automatic check is reckoned.
    EXPECT_TRUE(defaults->date(UpdateSettings::kLastCheckKey));

    feed.body = signer.versionFeed("1.2.0");
    checker.checkForUpdates();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown.last().message, QString("Vantorelle is up to date."));

    // A feed signed by another key is reported as such, never as a version.
    Signer other;
    // 9.9.9 would be newer than 1.2.0, so only the signature keeps it from being offered.
    feed.body = other.versionFeed("9.9.9");
    checker.checkForUpdates();
    ASSERT_EQ(shown.size(), 3);
    EXPECT_EQ(shown.last().message, QString("Could not check for updates"));
    EXPECT_TRUE(shown.last().informative.contains("not signed with this copy’s update key"));
    EXPECT_FALSE(shown.last().informative.contains("9.9.9"));

    // A failed fetch: the problem text is passed on to the user within the alert.
    feed.body.clear();
    feed.problem = "Host not found";
    checker.checkForUpdates();
    ASSERT_EQ(shown.size(), 4);
    EXPECT_TRUE(shown.last().informative.contains("Host not found"));
    EXPECT_TRUE(shown.last().informative.endsWith("Nothing was changed."));
}

TEST(UpdateCheckerTest, AutomaticChecksRunWhenDueAndTellOnlyOfANewerVersion)
{
    Signer signer;
    test::Defaults defaults;
    defaults->set(UpdateSettings::kFeedURLKey, "https://updates.example.org/feed.json");
    defaults->set(UpdateSettings::kPublicKeyKey, QString::fromLatin1(signer.publicKey().toBase64()));
    defaults->set(UpdateSettings::kAutomaticallyChecksKey, true);
    FakeFeed feed;
    // The feed names the version being built, so the automatic check finds nothing newer and has
    // to stay silent.
    feed.body = signer.versionFeed(QStringLiteral(VT_VERSION));
    UpdateChecker checker(*defaults, feed.fetcher());
    int shown = 0;
    checker.present = [&](const UpdateChecker::Alert&) { ++shown; };
    checker.start();
    // Never checked before: due at once.
    QTimer& timer = checker.controller()->scheduleTimer();
    ASSERT_TRUE(timer.isActive());
    // An interval of 0 fires only when the event loop runs, so the timer can be inspected before
    // the wait below lets the fetch happen.
    EXPECT_EQ(timer.interval(), 0);
    ASSERT_TRUE(test::waitUntil([&] { return feed.fetches == 1; }));
    EXPECT_EQ(shown, 0);
    // The next one waits a day.
    EXPECT_TRUE(timer.isActive());
    // A day is 86,400,000 ms. Asking for more than 23 hours, 82,800,000 ms, leaves room for the
    // time that passed since the timer was set.
    EXPECT_GT(timer.remainingTime(), 23 * 60 * 60 * 1000);

    // Switching the choice off takes effect at once and stops the waiting timer.
    checker.setAutomaticallyChecks(false);
    EXPECT_FALSE(timer.isActive());
}

TEST(UpdateCheckerTest, TheNextCheckIsADayAfterTheLast)
{
    // A fixed time keeps the results independent of the real clock.
    const QDateTime now(QDate(2026, 6, 1), QTime(12, 0), Qt::UTC);
    EXPECT_EQ(UpdateController::delayUntilNextCheck(std::nullopt, now), 0);
    // Checked an hour ago, so 23 of the 24 hours are left: 82,800,000 ms.
    EXPECT_EQ(UpdateController::delayUntilNextCheck(now.addSecs(-3600), now), 23 * 3600 * 1000LL);
    // Two days ago is overdue by a day; the delay stops at 0 instead of going negative.
    EXPECT_EQ(UpdateController::delayUntilNextCheck(now.addDays(-2), now), 0);
    // A last check in the future: the clock went back, so check now.
    EXPECT_EQ(UpdateController::delayUntilNextCheck(now.addSecs(60), now), 0);
}

TEST(UpdateSwitchModelTest, TheBoxFollowsTheStoredChoiceAndTellsOnlyOfChanges)
{
    test::Defaults defaults;
    UpdateChecker checker(*defaults);
    UpdateSwitchModel model(checker, *defaults);
    EXPECT_FALSE(model.isOn());
    int told = 0;
    QObject::connect(&model, &UpdateSwitchModel::isOnChanged, [&] { ++told; });
    // The user's choice changes the box and tells of it once, before userChose returns.
    model.userChose(true);
    EXPECT_TRUE(model.isOn());
    EXPECT_EQ(told, 1);
    // Another setting changes: read again, nothing to tell.
    defaults->set("VT.reopenCatalogsAtLaunch", false);
    EXPECT_EQ(told, 1);
    // Changed behind the box: it follows.
    defaults->set(UpdateSettings::kAutomaticallyChecksKey, false);
    // The change was made in the defaults, not through the model, so the test waits for it to
    // arrive.
    ASSERT_TRUE(test::waitUntil([&] { return !model.isOn(); }));
    EXPECT_EQ(told, 2);
}

namespace {

// A local web server that answers every request with one body.
class OneAnswerServer {
public:
    explicit OneAnswerServer(QByteArray body)
        : m_body(std::move(body))
    {
        // Without a port given, the system picks a free one; url() asks for it.
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            // One signal may stand for several waiting connections, so the queue is emptied.
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                // With the socket as context, the handler goes when the socket does.
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    if (!socket->readAll().contains("\r\n\r\n"))
                        return;
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: "
                        + QByteArray::number(m_body.size()) + "\r\nConnection: close\r\n\r\n" + m_body);
                    // Closes only after the bytes still waiting have been written, so a large body
                    // is not cut off.
                    socket->disconnectFromHost();
                });
            }
        });
    }
    // Plain http, which UpdateSettings::isReady refuses; the test hands this address straight to
    // the controller and so passes by that check.
    QUrl url() const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1/feed.json").arg(m_server.serverPort()));
    }

private:
    QByteArray m_body;
    QTcpServer m_server;
};

} // namespace

TEST(UpdateControllerTest, TheFeedIsFetchedOverTheNetworkAndAnOversizedAnswerIsDropped)
{
    Signer signer;
    struct Case {
        const char* name;
        QByteArray body;
        UpdateController::Report::Kind kind;
        QString problem;
    };
    // The large body is four times the limit. Its problem text speaks of the size, so it was
    // dropped for that and not for being unreadable.
    const Case cases[] = {
        { "signed feed", signer.versionFeed("99.0"), UpdateController::Report::Kind::newer, {} },
        { "oversized", QByteArray(UpdateFeed::kMaxBytes * 4, 'x'), UpdateController::Report::Kind::failed,
            "The update address sent more than an update notice, so it was ignored." },
    };
    for (const Case& c : cases) {
        OneAnswerServer server(c.body);
        test::Defaults defaults;
        // No fetcher is given, so the controller uses its own and really goes over the network.
        UpdateController controller(server.url(), signer.publicKey(), *defaults);
        std::optional<UpdateController::Report> report;
        QObject::connect(
            &controller, &UpdateController::reported, [&](const UpdateController::Report& r) { report = r; });
        controller.checkForUpdates();
        // The answer comes through the event loop, so the report is awaited rather than expected
        // at once.
        ASSERT_TRUE(test::waitUntil([&] { return report.has_value(); })) << c.name;
        EXPECT_EQ(report->kind, c.kind) << c.name;
        EXPECT_TRUE(report->userInitiated) << c.name;
        EXPECT_EQ(report->problem, c.problem) << c.name;
        EXPECT_FALSE(controller.isChecking()) << c.name;
    }
}
