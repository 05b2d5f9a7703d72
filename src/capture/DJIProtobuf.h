#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

namespace vt {

// The drone model in the first sample of a DJI metadata track, read from its
// protocol-buffer fields.
namespace DJIProtobuf {

// The contents of the first length-delimited field numbered `number`.
std::optional<QByteArrayView> field(int number, QByteArrayView range);
std::optional<QString> model(const QByteArray& sample);

} // namespace DJIProtobuf
} // namespace vt
