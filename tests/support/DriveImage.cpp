#include "support/DriveImage.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <fcntl.h>
#include <unistd.h>

namespace vt::test {

namespace {

QString systemTool(const QString& name)
{
    return QStandardPaths::findExecutable(name,
        { QStringLiteral("/usr/sbin"), QStringLiteral("/sbin"), QStringLiteral("/usr/bin"),
            QStringLiteral("/bin") });
}

// What went wrong running the tool, or empty; its output into `output`.
QString run(const QString& name, const QStringList& arguments, QString* output = nullptr)
{
    const QString program = systemTool(name);
    if (program.isEmpty())
        return name + QStringLiteral(" is not installed");
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    process.waitForFinished(-1);
    const QString said = QString::fromLocal8Bit(process.readAll()).trimmed();
    if (output)
        *output = said;
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return name + QStringLiteral(" failed: ") + said;
    return {};
}

} // namespace

QString DriveImage::make(const QString& image, Kind kind, const QString& uuid)
{
    QFile file(image);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || !file.resize(16 * 1024 * 1024))
        return QStringLiteral("cannot make the image file ") + image;
    file.close();
    if (kind == Kind::ext4)
        return run(QStringLiteral("mkfs.ext4"),
            { QStringLiteral("-q"), QStringLiteral("-F"), QStringLiteral("-U"), uuid, image });
    return run(QStringLiteral("mkfs.vfat"), { QStringLiteral("-i"), uuid, image });
}

QString DriveImage::cannotMount(Kind kind)
{
    if (::geteuid() != 0)
        return QStringLiteral("only root may mount a drive image");
    const QString type = kind == Kind::ext4 ? QStringLiteral("ext4") : QStringLiteral("vfat");
    QFile known(QStringLiteral("/proc/filesystems"));
    if (!known.open(QIODevice::ReadOnly))
        return QStringLiteral("the kernel's file systems cannot be read");
    for (const QByteArray& line : known.readAll().split('\n'))
        if (line.trimmed().split('\t').last() == type.toLatin1())
            return {};
    // Loaded on the first mount, where modules may be loaded.
    if (run(QStringLiteral("modprobe"), { QStringLiteral("-q"), type }).isEmpty())
        return {};
    return QStringLiteral("this kernel does not mount ") + type;
}

DriveImage::DriveImage(const QString& image)
{
    if (::geteuid() != 0) {
        m_unavailable = QStringLiteral("only root may mount a drive image");
        return;
    }
    QString device;
    m_unavailable
        = run(QStringLiteral("losetup"), { QStringLiteral("-f"), QStringLiteral("--show"), image }, &device);
    if (m_unavailable.isEmpty())
        m_device = device;
}

DriveImage::~DriveImage()
{
    // The application may still be reading the drive as a test ends (a folder
    // walked for its watches): a busy drive is tried again, then let go
    // lazily, so that it never stays mounted in the test's folder.
    if (!unmount().isEmpty() && !m_mountPoint.isEmpty()) {
        waitUntil([&] { return unmount().isEmpty() || m_mountPoint.isEmpty(); }, std::chrono::seconds(10));
        if (!m_mountPoint.isEmpty())
            run(QStringLiteral("umount"), { QStringLiteral("-l"), m_mountPoint });
    }
    if (!m_device.isEmpty())
        run(QStringLiteral("losetup"), { QStringLiteral("-d"), m_device });
}

QString DriveImage::mount(const QString& mountPoint)
{
    if (!m_unavailable.isEmpty())
        return m_unavailable;
    const QString error = run(QStringLiteral("mount"), { m_device, mountPoint });
    if (error.isEmpty())
        m_mountPoint = mountPoint;
    return error;
}

QString DriveImage::unmount()
{
    if (m_mountPoint.isEmpty())
        return {};
    const QString error = run(QStringLiteral("umount"), { m_mountPoint });
    if (!error.isEmpty())
        return error;
    m_mountPoint.clear();
    // A mount namespace made while the drive was mounted keeps its file system
    // alive after our umount, and mounting the device again would give that
    // one back, not the card now in it. Only a device no file system holds
    // opens exclusively.
    const QByteArray device = QFile::encodeName(m_device);
    const bool released = waitUntil([&] {
        const int fd = ::open(device.constData(), O_RDONLY | O_EXCL | O_CLOEXEC);
        if (fd < 0)
            return false;
        ::close(fd);
        return true;
    });
    if (!released)
        return m_device + QStringLiteral(" is still mounted in another mount namespace");
    return {};
}

QString DriveImage::replaceWith(const QString& image)
{
    if (!m_unavailable.isEmpty())
        return m_unavailable;
    if (!m_mountPoint.isEmpty())
        return QStringLiteral("the drive is still mounted");
    // Written through the device, so that nothing it kept of the last file
    // system is read again.
    return run(QStringLiteral("dd"),
        { QStringLiteral("if=") + image, QStringLiteral("of=") + m_device, QStringLiteral("bs=1M"),
            QStringLiteral("conv=fsync"), QStringLiteral("status=none") });
}

QString DriveImage::removeFile(const QString& pathInside)
{
    if (!m_unavailable.isEmpty())
        return m_unavailable;
    if (!m_mountPoint.isEmpty())
        return QStringLiteral("the drive is still mounted");
    return run(QStringLiteral("debugfs"),
        { QStringLiteral("-w"), QStringLiteral("-R"), QStringLiteral("rm ") + pathInside, m_device });
}

} // namespace vt::test
