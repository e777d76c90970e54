/*
 * Builds the About dialog: a title with the program's version and licence taken from the first
 * entry of the components list, the program's licence text, a table of every component through
 * TComponentsModel, a line with the source address and the licence texts' place, and buttons for
 * Qt's About box and for closing. The dialog keeps a reference to the IFormPlatform it is given,
 * and both link clicks and the Qt box go through it. Any exception from the platform is swallowed
 * inside the slot. Every widget is created with the dialog, or its layout, as parent, so Qt
 * deletes them with it.
 */
#include "app/about_dialog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QUrl>
#include <QVBoxLayout>
#include <string_view>

#include "app/components_model.h"
#include "app/form_platform.h"
#include "licenses/components.h"

namespace {

// Converts by explicit length, so the string_view need not end in a null and may be a slice; the
// bytes are read as UTF-8.
QString Text(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Where the licence texts are: the installer's licenses folder beside bin\ on
// Windows, the package's documents elsewhere.
QString LicenceTextsLine() {
#ifdef _WIN32
  // The folder is found relative to the executable, and cleanPath folds the "..": an executable in
  // C:/App/bin gives C:/App/licenses.
  const QString folder =
      QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../licenses"));
  // The href gets the folder as a fully encoded file URL and the visible text gets native
  // separators. Both are HTML-escaped, so a folder name containing & or < cannot break the
  // rich-text label it goes into.
  return QString::fromUtf8(
             "各组件的许可证全文 / every component's licence text: <a href=\"%1\">%2</a>")
      .arg(QUrl::fromLocalFile(folder).toString(QUrl::FullyEncoded).toHtmlEscaped(),
           QDir::toNativeSeparators(folder).toHtmlEscaped());
#else
  return QString::fromUtf8(
      "各组件的许可证全文 / every component's licence text: /usr/share/doc/bentcalc/copyright "
      "及各 Debian 软件包的 / and each Debian package's copyright");
#endif
}

}  // namespace

TAboutDialog::TAboutDialog(IFormPlatform& platform, QWidget* parent)
    : QDialog(parent), platform_(platform) {
  setObjectName(QStringLiteral("AboutDialog"));
  setWindowTitle(QString::fromUtf8("关于 bentcalc / About bentcalc"));
  // kComponents must not be empty: its first entry is read as the program itself.
  const components::TComponent& program = components::kComponents.front();

  title_ = new QLabel(this);
  title_->setObjectName(QStringLiteral("AboutTitle"));
  title_->setTextFormat(Qt::RichText);
  // %2 occurs twice, and arg fills every occurrence with the licence.
  title_->setText(QString::fromUtf8("<b>弯钢计算器 bentcalc %1</b><br>"
                                    "自由软件，%2 许可证 / free software under the %2 licence")
                      .arg(Text(program.version), Text(program.licence)));

  licenceText_ = new QPlainTextEdit(this);
  licenceText_->setObjectName(QStringLiteral("LicenceText"));
  licenceText_->setReadOnly(true);
  // Plain text, so the licence is shown as written and nothing in it is taken as markup.
  licenceText_->setPlainText(Text(components::kLicenceText));
  licenceText_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  licenceText_->setMinimumHeight(140);

  auto* componentsTitle = new QLabel(
      QString::fromUtf8("本程序所含组件及其许可证 / the components it is built with:"), this);
  // Parented to the dialog because the view does not take ownership of a model set on it.
  model_ = new TComponentsModel(this);
  components_ = new QTableView(this);
  components_->setObjectName(QStringLiteral("Components"));
  components_->setModel(model_);
  components_->setSelectionMode(QAbstractItemView::NoSelection);
  components_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  components_->verticalHeader()->hide();
  components_->horizontalHeader()->setStretchLastSection(true);
  // This runs at construction, so the widths come from the model's data as it is now, before the
  // dialog is shown.
  components_->resizeColumnsToContents();

  source_ = new QLabel(this);
  source_->setObjectName(QStringLiteral("AboutSource"));
  source_->setTextFormat(Qt::RichText);
  source_->setWordWrap(true);
  const QString address = Text(components::kSourceAddress);
  // The address and tarball are escaped, but LicenceTextsLine is not, because it is already markup
  // with its own escaped parts; escaping it again would show its tags as text.
  source_->setText(QString::fromUtf8(
                       "源代码 / source: <a href=\"%1\">%2</a> (%3，及所用 Debian 源码包 / and the "
                       "Debian sources it builds on)<br>%4")
                       .arg(address.toHtmlEscaped(), address.toHtmlEscaped(),
                            Text(components::kSourceTarball).toHtmlEscaped(), LicenceTextsLine()));
  // Links are not opened by the label itself. Each one, whether the source address or the licence
  // folder, goes to the platform's OpenUrl.
  connect(source_, &QLabel::linkActivated, this, [this](const QString& link) {
    try {
      platform_.OpenUrl(QUrl(link));
    } catch (...) {
      // Nothing may escape into the event loop.
    }
  });

  aboutQt_ = new QPushButton(QString::fromUtf8("关于 Qt / About Qt"), this);
  aboutQt_->setObjectName(QStringLiteral("AboutQt"));
  connect(aboutQt_, &QPushButton::clicked, this, [this] {
    try {
      // The dialog is passed as owner, so Qt's box opens over it.
      platform_.ShowAboutQt(this);
    } catch (...) {
    }
  });
  close_ = new QPushButton(QString::fromUtf8("关闭 / Close"), this);
  close_->setObjectName(QStringLiteral("AboutClose"));
  // As the default button, Close is pressed by Enter.
  close_->setDefault(true);
  connect(close_, &QPushButton::clicked, this, &QDialog::close);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(aboutQt_);
  buttons->addStretch();
  buttons->addWidget(close_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(title_);
  layout->addWidget(licenceText_);
  layout->addWidget(componentsTitle);
  // A stretch factor of 1 gives the table all spare height; the other rows keep their natural
  // size.
  layout->addWidget(components_, 1);
  layout->addWidget(source_);
  layout->addLayout(buttons);
  resize(640, 520);
}
