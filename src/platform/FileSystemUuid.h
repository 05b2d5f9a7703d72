#pragma once

#include "platform/MountTable.h"

#include <QString>
#include <QtGlobal>

#include <cstddef>
#include <optional>

namespace vt {

// The UUID a file system keeps in its own superblock, for drives that udev
// gave no /dev/disk/by-uuid link (containers, minimal systems, some card
// readers). Two cards in one reader share a device number; they never share
// this.
namespace FileSystemUuid {

// Of the file system in a block device or an image file, as blkid writes it
// ("0b6f6c51-…" for ext4, "4A1C-0E2F" for FAT); none when there is none or the
// device cannot be read. Reads the device.
std::optional<QString> ofDevice(const QString& path);

// Of a mounted drive: its device's superblock, else what the mounted file
// system itself tells (its UUID, a FAT volume serial, or the file-system id
// that ext4 and btrfs make from their UUID). None for network, FUSE and
// memory file systems, which are never asked. Touches the drive.
std::optional<QString> ofMount(const MountTable::Entry& entry);

// The second half alone: asks the file system mounted at the folder.
std::optional<QString> ofMountedFolder(const QString& mountPoint, const QString& fsType);

// 16 bytes as 8-4-4-4-12 lower-case hexadecimal; none for any other length
// and for all zeros, which names no file system.
std::optional<QString> uuidText(const unsigned char* bytes, std::size_t length);
// A FAT volume serial as blkid writes it: "4A1C-0E2F"; none for 0.
std::optional<QString> fatSerialText(quint32 serial);

} // namespace FileSystemUuid
} // namespace vt
