/*
 * Serves the static components list to views as a flat, read-only table, with one row per entry of
 * kComponents and columns taken from the TColumn enum, ColumnCount being the count. Each call to
 * data converts the requested field to a QString afresh, so the model holds no state of its own.
 * Header labels are bilingual, and only the horizontal header with the display role gets one.
 */
#include "app/components_model.h"

#include <string_view>

#include "licenses/components.h"

namespace {

QString Text(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

TComponentsModel::TComponentsModel(QObject* parent) : QAbstractTableModel(parent) {}

int TComponentsModel::rowCount(const QModelIndex& parent) const {
  // A flat table: a valid parent means a request for children, and no item has any.
  return parent.isValid() ? 0 : static_cast<int>(components::kComponents.size());
}

int TComponentsModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : ColumnCount;
}

QVariant TComponentsModel::data(const QModelIndex& index, int role) const {
  // Rows past the end and every role other than display give an empty QVariant, so the view falls
  // back to its defaults.
  if (!index.isValid() || index.row() >= rowCount() || role != Qt::DisplayRole) return {};
  const components::TComponent& c = components::kComponents[static_cast<size_t>(index.row())];
  switch (index.column()) {
    case Name:
      // A bundled part shows whose it is: "FreeType (Qt)".
      return c.partOf.empty() ? Text(c.name)
                              : QStringLiteral("%1 (%2)").arg(Text(c.name), Text(c.partOf));
    case Version:
      return Text(c.version);
    case Licence:
      return Text(c.licence);
    case DebianSource:
      // An entry with no source package is the program's own entry, so it points to this program's
      // source instead.
      return c.debianSource.empty() ? QString::fromUtf8("本程序源代码 / this program's source")
                                    : Text(c.debianSource);
    // Reached for ColumnCount or anything past it.
    default:
      return {};
  }
}

QVariant TComponentsModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  switch (section) {
    case Name:
      return QString::fromUtf8("组件 / component");
    case Version:
      return QString::fromUtf8("版本 / version");
    case Licence:
      return QString::fromUtf8("许可证 / licence");
    case DebianSource:
      return QString::fromUtf8("Debian 源码包 / Debian source");
    default:
      return {};
  }
}
