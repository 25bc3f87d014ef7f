#include "kit/control_registry.h"

#include <QHash>
#include <QString>

#include "kit/control.h"

namespace tarvik::kit {
namespace {

QHash<QString, ControlMaker>& makers() {
    static QHash<QString, ControlMaker> table;
    return table;
}

}  // namespace

bool RegisterControlElement(QStringView element, ControlMaker maker) {
    makers().insert(element.toString().toLower(), maker);
    return true;
}

std::unique_ptr<Control> CreateKitControl(QStringView element) {
    const auto it = makers().constFind(element.toString().toLower());
    if (it == makers().constEnd()) return nullptr;
    return (*it)();
}

}  // namespace tarvik::kit
