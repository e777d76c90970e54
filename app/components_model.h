#pragma once

#include <QAbstractTableModel>

// The components the program is built with (licenses/components.h), one row
// each: name, version, licence and Debian source package, as the installer's
// licences folder lists them.
class TComponentsModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  enum TColumn { Name, Version, Licence, DebianSource, ColumnCount };

  explicit TComponentsModel(QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
};
