#include "tavrik/controller/resource_library.h"

#include "tavrik/common/module_path.h"
#include "tavrik/controller/picture_file_reader.h"

#include <QImage>
#include <QImageReader>
#include <QLoggingCategory>
#include <QPixmap>
#include <QResource>
#include <QStandardPaths>

#include <map>
#include <utility>

// The pictures' resources sit in the static library: the linker only takes them along when
// something names their initialiser, and the macro must be used outside any namespace.
static void InitPictureResources() {
    Q_INIT_RESOURCE(tavrik_pictures);
}

namespace tavrik {

namespace {

Q_LOGGING_CATEGORY(lcIcons, "tavrik.icons")

const QString kLibraryFileName = QStringLiteral("Quenlor.rcc");
const QString kIconRoot = QStringLiteral(":/quenlor/");
constexpr int kIconSize = 16;

struct IconCache {
    int userCount = 0;
    QString libraryPath;  // empty = no library registered
    // Rendered when first asked for (a null icon for an id the library lacks), so that a
    // frame pays only for the icons it shows.
    std::map<unsigned int, QIcon> icons;
    std::optional<QStringList> testCandidates;
};

// Never destroyed: icons are pixmaps, which must not outlive the QGuiApplication, and
// process exit may come after it.
IconCache& Cache() {
    static IconCache* const cache = new IconCache;
    return *cache;
}

// A null icon when the entry is missing or is no SVG the reader accepts. Qt's SVG image
// format plugin draws it, scaled to the icon's size, onto a transparent picture; the plugin
// and Qt's SVG library are loaded with the first icon, not with this library.
QIcon RenderIcon(unsigned int id) {
    QImageReader reader(kIconRoot + QString::number(id), QByteArrayLiteral("svg"));
    // Only the SVG reader is asked: a failed read does not load every other format's plugin.
    reader.setAutoDetectImageFormat(false);
    reader.setScaledSize(QSize(kIconSize, kIconSize));
    QImage image = reader.read();
    if (image.isNull()) {
        // An entry that is missing or no SVG is only a missing icon; no reader at all is an
        // installation without the plugin, told once.
        static bool told = false;
        if (reader.error() == QImageReader::UnsupportedFormatError &&
            !QImageReader::supportedImageFormats().contains("svg") && !std::exchange(told, true))
            qCWarning(lcIcons) << "the icons are not drawn: Qt's SVG image format plugin is not"
                                  " installed (Debian: libqt6svg6)";
        return {};
    }
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image.convertTo(QImage::Format_ARGB32_Premultiplied);
    QIcon icon;
    icon.addPixmap(QPixmap::fromImage(image));
    return icon;
}

}  // namespace

QStringList ResourceLibraryCandidates() {
    const IconCache& cache = Cache();
    if (cache.testCandidates) return *cache.testCandidates;
    QStringList files;
    // The address of a function of our own names the module this code was linked into.
    const QString moduleDirectory =
        GetModuleDirectory(reinterpret_cast<const void*>(&ResourceLibraryCandidates));
    if (!moduleDirectory.isEmpty()) {
        files << moduleDirectory + kLibraryFileName;
        // Installed, the library is in the library folder and the component with its
        // resource file in the folder "tavrik" below it.
        files << moduleDirectory + QStringLiteral("tavrik/") + kLibraryFileName;
    }
    const QString installed = QStandardPaths::locate(QStandardPaths::GenericDataLocation,
                                                     QStringLiteral("tavrik/") + kLibraryFileName);
    if (!installed.isEmpty()) files << installed;
    return files;
}

bool LoadResourceLibrary() {
    IconCache& cache = Cache();
    if (!cache.libraryPath.isEmpty()) return false;
    for (const QString& file : ResourceLibraryCandidates()) {
        // registerResource checks the file's header, so a damaged file moves on to the next.
        if (!file.isEmpty() && QResource::registerResource(file)) {
            cache.libraryPath = file;
            return true;
        }
    }
    return false;
}

void UnloadResourceLibrary() {
    IconCache& cache = Cache();
    if (cache.libraryPath.isEmpty()) return;
    QResource::unregisterResource(std::exchange(cache.libraryPath, QString()));
}

QString ResourceLibraryPath() {
    return Cache().libraryPath;
}

void AcquireIcons() {
    IconCache& cache = Cache();
    if (++cache.userCount > 1) return;
    // A library loaded on its own before the first user still serves the icons.
    LoadResourceLibrary();
}

void ReleaseIcons() {
    IconCache& cache = Cache();
    // A release without an acquire must not take the icons away from the frames that
    // still hold them.
    if (cache.userCount <= 0) return;
    if (cache.userCount-- >= 2) return;
    cache.icons.clear();
    UnloadResourceLibrary();
}

QIcon GetIcon(unsigned int id) {
    IconCache& cache = Cache();
    if (cache.userCount <= 0) return {};
    if (id < kFirstIconId || id > kLastIconId) return {};
    auto it = cache.icons.find(id);
    if (it == cache.icons.end()) it = cache.icons.emplace(id, RenderIcon(id)).first;
    return it->second;
}

QString PictureResourcePath(unsigned int number) {
    return QStringLiteral(":/tavrik/pictures/%1").arg(number);
}

QImage ReadPicture(unsigned int number) {
    static const bool initialised = (InitPictureResources(), true);
    Q_UNUSED(initialised);
    return CPictureFileReader::Read(PictureResourcePath(number));
}

void SetResourceLibraryCandidatesForTest(std::optional<QStringList> files) {
    Cache().testCandidates = std::move(files);
}

int IconUserCountForTest() {
    return Cache().userCount;
}

}  // namespace tavrik
