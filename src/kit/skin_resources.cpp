#include "kit/skin_resources.h"

#include <QDir>
#include <QFile>

#include "platform/resources.h"

namespace tarvik::kit {

SkinResources& SkinResources::instance() {
    static SkinResources resources;
    return resources;
}

bool SkinResources::loadArchiveFromResource(int id) {
    if (archive_ != nullptr) return true;
    const auto bytes = FindEmbeddedResource("ZIPRES", id);
    if (!bytes) return false;
    archive_ = SkinArchive::open(*bytes);
    if (archive_ != nullptr) ++generation_;
    return archive_ != nullptr;
}

void SkinResources::setFolder(const QString& folder) {
    if (folder == folder_) return;
    folder_ = folder;
    if (archive_ == nullptr) ++generation_;
}

std::optional<QByteArray> SkinResources::read(QStringView name) const {
    if (archive_ != nullptr) {
        const auto bytes = archive_->read(name.toString().toStdString());
        if (!bytes) return std::nullopt;
        return QByteArray(reinterpret_cast<const char*>(bytes->data()),
                          static_cast<qsizetype>(bytes->size()));
    }
    if (folder_.isEmpty() || name.isEmpty()) return std::nullopt;
    QString relative = name.toString();
    relative.replace(u'\\', u'/');
    QFile file(QDir(folder_).filePath(relative));
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    return file.readAll();
}

}  // namespace tarvik::kit
