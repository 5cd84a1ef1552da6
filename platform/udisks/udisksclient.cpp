// ejectVolume through UDisks2 on the system bus: find the file system mounted
// on the folder, unmount it, then power its drive off.
#include <QByteArrayList>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QMap>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <optional>
#include <system_error>

#include "platform/volumeeject.h"

using UDisksInterfaces = QMap<QString, QVariantMap>;
using UDisksObjects = QMap<QDBusObjectPath, UDisksInterfaces>;
// Lets QVariant and QDBusArgument hold these map types; their D-Bus marshalling is registered in
// ejectVolume before any reply is read.
Q_DECLARE_METATYPE(UDisksInterfaces)
Q_DECLARE_METATYPE(UDisksObjects)

namespace platform {

namespace {

namespace fs = std::filesystem;

const QString kService = QStringLiteral("org.freedesktop.UDisks2");
const QString kRoot = QStringLiteral("/org/freedesktop/UDisks2");
const QString kBlock = QStringLiteral("org.freedesktop.UDisks2.Block");
const QString kFilesystem = QStringLiteral("org.freedesktop.UDisks2.Filesystem");
const QString kDrive = QStringLiteral("org.freedesktop.UDisks2.Drive");
// Unmounting flushes the drive's cache, which a slow stick takes its time over.
constexpr int kCallTimeoutMs = 60000;

// The first file system found mounted on the folder; system comes from the block's HintSystem and
// stops the eject before any unmount.
struct Volume {
  QString filesystem;  // object path of the block device with the file system
  QString drive;       // its drive's object path ("/" when it has none)
  bool system = false;
};

EjectResult result(EjectStatus status, const QString& detail) {
  return {status, detail.toStdString()};
}

// Any NotAuthorized variant counts, through the prefix test; the four bus errors mean nobody
// answers; every other error, a timeout included, is Failed.
EjectStatus statusOf(const QString& errorName) {
  if (errorName == QLatin1String("org.freedesktop.UDisks2.Error.DeviceBusy"))
    return EjectStatus::Busy;
  if (errorName.startsWith(QLatin1String("org.freedesktop.UDisks2.Error.NotAuthorized")) ||
      errorName == QLatin1String("org.freedesktop.DBus.Error.AccessDenied"))
    return EjectStatus::NotAuthorized;
  if (errorName == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
      errorName == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner") ||
      errorName == QLatin1String("org.freedesktop.DBus.Error.NoServer") ||
      errorName == QLatin1String("org.freedesktop.DBus.Error.Disconnected"))
    return EjectStatus::NoService;
  return EjectStatus::Failed;
}

// Blocks until the reply or the timeout; a timeout comes back as an error message, which callers
// pass through statusOf like any other error.
QDBusMessage call(const QDBusConnection& bus, const QString& path, const QString& interface,
                  const QString& method, const QVariantList& args) {
  QDBusMessage message = QDBusMessage::createMethodCall(kService, path, interface, method);
  message.setArguments(args);
  return bus.call(message, QDBus::Block, kCallTimeoutMs);
}

// A path as the kernel reports it, resolved as the folder is, so links and
// "." components compare equal; unresolvable paths compare as written.
fs::path canonicalOf(const fs::path& path) {
  std::error_code ec;
  fs::path canonical = fs::canonical(path, ec);
  return ec ? path.lexically_normal() : canonical;
}

// MountPoints may arrive already unpacked as a byte-array list or still as a raw QDBusArgument to
// stream out; any other value gives an empty list, so nothing matches.
QByteArrayList byteStrings(const QVariant& value) {
  if (value.canConvert<QByteArrayList>() &&
      value.metaType() != QMetaType::fromType<QDBusArgument>())
    return value.value<QByteArrayList>();
  QByteArrayList list;
  if (value.metaType() == QMetaType::fromType<QDBusArgument>())
    value.value<QDBusArgument>() >> list;
  return list;
}

// folder is already canonical, so each point is resolved the same way before comparing.
bool mountedOn(const QVariantMap& filesystem, const fs::path& folder) {
  for (QByteArray point : byteStrings(filesystem.value(QStringLiteral("MountPoints")))) {
    // Each is a zero-terminated byte string.
    if (point.endsWith('\0')) point.chop(1);
    if (canonicalOf(fs::path(point.toStdString())) == folder) return true;
  }
  return false;
}

// The map is ordered by object path, so the first match in that order wins. A missing Block
// interface leaves drive empty and system false.
std::optional<Volume> findVolume(const UDisksObjects& objects, const fs::path& folder) {
  for (auto it = objects.cbegin(); it != objects.cend(); ++it) {
    const auto filesystem = it.value().constFind(kFilesystem);
    if (filesystem == it.value().cend() || !mountedOn(*filesystem, folder)) continue;
    const QVariantMap block = it.value().value(kBlock);
    Volume volume;
    volume.filesystem = it.key().path();
    volume.drive = block.value(QStringLiteral("Drive")).value<QDBusObjectPath>().path();
    volume.system = block.value(QStringLiteral("HintSystem")).toBool();
    return volume;
  }
  return std::nullopt;
}

// Reads CanPowerOff from the list fetched before the unmount; an unknown drive or an absent
// property counts as false.
bool canPowerOff(const UDisksObjects& objects, const QString& drive) {
  const auto it = objects.constFind(QDBusObjectPath(drive));
  return it != objects.cend() &&
         it.value().value(kDrive).value(QStringLiteral("CanPowerOff")).toBool();
}

}  // namespace

EjectResult ejectVolume(const fs::path& mountFolder) {
  qDBusRegisterMetaType<UDisksInterfaces>();
  qDBusRegisterMetaType<UDisksObjects>();
  QDBusConnection bus = QDBusConnection::systemBus();
  if (!bus.isConnected()) return result(EjectStatus::NoService, bus.lastError().message());

  // One call returns every object with its interfaces and properties; that one snapshot serves
  // both the volume search and the later CanPowerOff check.
  const QDBusMessage listed = call(bus, kRoot, QStringLiteral("org.freedesktop.DBus.ObjectManager"),
                                   QStringLiteral("GetManagedObjects"), {});
  if (listed.type() != QDBusMessage::ReplyMessage)
    return result(statusOf(listed.errorName()), listed.errorMessage());
  // Guards constFirst against a reply that carries no arguments.
  if (listed.arguments().isEmpty())
    return result(EjectStatus::Failed, QStringLiteral("UDisks2 listed no objects"));
  UDisksObjects objects;
  listed.arguments().constFirst().value<QDBusArgument>() >> objects;

  // Canonicalized once here so that mountedOn compares like with like.
  const std::optional<Volume> volume = findVolume(objects, canonicalOf(mountFolder));
  if (!volume) return result(EjectStatus::NotManaged, {});
  // Checked before any unmount, so a system disk is never touched.
  if (volume->system) return result(EjectStatus::NotRemovable, {});

  // An empty options map asks for a plain unmount; a busy device comes back as DeviceBusy and so
  // as Busy.
  const QDBusMessage unmounted =
      call(bus, volume->filesystem, kFilesystem, QStringLiteral("Unmount"), {QVariantMap()});
  if (unmounted.type() != QDBusMessage::ReplyMessage)
    return result(statusOf(unmounted.errorName()), unmounted.errorMessage());

  // An empty path means no Block drive property was found and "/" means the block has no drive;
  // both end with the volume already unmounted.
  if (volume->drive.isEmpty() || volume->drive == QLatin1String("/") ||
      !canPowerOff(objects, volume->drive))
    return result(EjectStatus::Unmounted, {});
  const QDBusMessage off =
      call(bus, volume->drive, kDrive, QStringLiteral("PowerOff"), {QVariantMap()});
  // The file system is gone already: the drive may be pulled either way.
  if (off.type() != QDBusMessage::ReplyMessage)
    return result(EjectStatus::Unmounted, off.errorMessage());
  // Reached only when both the unmount and the power-off calls were answered with replies.
  return result(EjectStatus::PoweredOff, {});
}

}  // namespace platform
