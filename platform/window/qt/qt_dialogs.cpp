// The modal boxes of the desktop backend: message boxes, pop-up menus, the
// file dialog; the clipboard and opening a document in its program.
#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMenu>
#include <QMessageBox>
#include <QSpacerItem>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <filesystem>
#include <vector>

#include "platform/files/paths.h"
#include "platform/window/qt/qt_backend.h"
#include "platform/window/window.h"

namespace window {

void QtBackend::set_opener(std::function<void(const QUrl&)> opener) { opener_ = std::move(opener); }

void QtBackend::run_modal(QWidget& dialog, const std::function<int()>& exec) {
  if (!modal_hooks_.empty()) {
    auto hook = std::move(modal_hooks_.front());
    modal_hooks_.pop_front();
    QTimer::singleShot(0, &dialog, [&dialog, hook] { hook(dialog); });
  }
  ++modal_depth_;
  exec();
  --modal_depth_;
}

namespace {

QWidget* owner_widget(const QtBackend& b) {
  Window* w = current();
  return w ? b.widget(*w) : nullptr;
}

struct ButtonMap {
  int button;
  QMessageBox::StandardButton standard;
};
constexpr ButtonMap kButtons[] = {
    {BUTTON_OK, QMessageBox::Ok},         {BUTTON_YES, QMessageBox::Yes},      {BUTTON_NO, QMessageBox::No},
    {BUTTON_ABORT, QMessageBox::Abort},   {BUTTON_RETRY, QMessageBox::Retry},  {BUTTON_IGNORE, QMessageBox::Ignore},
    {BUTTON_CANCEL, QMessageBox::Cancel}, {BUTTON_HELP, QMessageBox::Help},
};

}  // namespace

int QtBackend::message(const MessageRequest& request) {
  std::string body = request.text;
  std::replace(body.begin(), body.end(), '|', '\n');
  QMessageBox box(owner_widget(*this));
  box.setWindowTitle(to_qstring(request.caption));
  box.setText(to_qstring(body));
  box.setTextFormat(Qt::PlainText);
  switch (request.icon) {
    case Icon::Hand: box.setIcon(QMessageBox::Critical); break;
    case Icon::Question: box.setIcon(QMessageBox::Question); break;
    case Icon::Exclamation: box.setIcon(QMessageBox::Warning); break;
    case Icon::Asterisk: box.setIcon(QMessageBox::Information); break;
    case Icon::Application: box.setIconPixmap(program_icon().pixmap(32, 32)); break;
    case Icon::None: break;
  }
  for (const ButtonMap& m : kButtons) {
    if (request.buttons & m.button) box.addButton(m.standard);
  }
  for (const ButtonMap& m : kButtons) {
    if (request.default_button == m.button) box.setDefaultButton(m.standard);
  }
  // Escape and the close box give the answer a "Cancel" would, else "No",
  // else the default button.
  int escape = request.buttons & BUTTON_CANCEL ? BUTTON_CANCEL
               : request.buttons & BUTTON_NO   ? BUTTON_NO
                                               : request.default_button;
  for (const ButtonMap& m : kButtons) {
    if (escape == m.button) box.setEscapeButton(m.standard);
  }
  // The box is at least as wide as its whole caption with the title bar's
  // icon and buttons beside it; the window manager would cut it otherwise.
  if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
    const QFontMetrics fm(QApplication::font("QMdiSubWindowTitleBar"));
    const int wide = fm.horizontalAdvance(box.windowTitle()) + 6 * fm.height();
    grid->addItem(new QSpacerItem(wide, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                  grid->columnCount());
  }
  run_modal(box, [&] { return box.exec(); });
  QMessageBox::StandardButton chosen = box.clickedButton() ? box.standardButton(box.clickedButton())
                                                           : QMessageBox::NoButton;
  for (const ButtonMap& m : kButtons) {
    if (m.standard == chosen) return m.button;
  }
  return escape;
}

int QtBackend::popup(const PopupRequest& request) {
  QMenu menu(owner_widget(*this));
  std::vector<QAction*> items;
  std::string_view rest = request.items;
  for (;;) {
    const std::size_t bar = rest.find('|');
    std::string_view item = rest.substr(0, bar);
    if (item == "-") {
      menu.addSeparator();
    } else {
      const bool disabled = !item.empty() && item[0] == '~';
      if (disabled) item.remove_prefix(1);
      QAction* a = menu.addAction(to_qstring(item));
      a->setEnabled(!disabled);
      items.push_back(a);
    }
    if (bar == std::string_view::npos) break;
    rest.remove_prefix(bar + 1);
  }
  QAction* chosen = nullptr;
  run_modal(menu, [&] {
    chosen = menu.exec(QCursor::pos());
    return 0;
  });
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (items[i] == chosen && chosen->isEnabled()) return static_cast<int>(i) + 1;
  }
  return 0;
}

QStringList QtBackend::name_filters(std::string_view extensions) {
  // "desc|mask|desc|mask"; masks within one are separated by ";".
  std::vector<std::string> parts;
  std::string part;
  for (char c : extensions) {
    if (c == '|') {
      parts.push_back(std::move(part));
      part.clear();
    } else {
      part += c;
    }
  }
  if (!part.empty()) parts.push_back(std::move(part));
  QStringList filters;
  for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
    QStringList masks = to_qstring(parts[i + 1]).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (QString& m : masks) m = m.trimmed();
    filters << to_qstring(parts[i]) + QStringLiteral(" (") + masks.join(QLatin1Char(' ')) + QLatin1Char(')');
  }
  return filters;
}

bool QtBackend::file_dialog(const FileRequest& request, std::string& chosen) {
  QFileDialog dlg(owner_widget(*this), to_qstring(request.title));
  dlg.setOption(QFileDialog::DontUseNativeDialog);
  dlg.setOption(QFileDialog::DontConfirmOverwrite);  // asked below, as every backend asks
  bool folder = request.flags & FILE_Directory;
  bool save = !folder && (request.flags & FILE_Save);
  if (folder) {
    dlg.setFileMode(QFileDialog::Directory);
    dlg.setOption(QFileDialog::ShowDirsOnly);
  } else if (save) {
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setFileMode(QFileDialog::AnyFile);
  } else {
    dlg.setFileMode(QFileDialog::ExistingFile);
  }
  QStringList filters = name_filters(request.extensions);
  if (!folder && !filters.isEmpty()) dlg.setNameFilters(filters);
  // Masks match names in any letter case, as on the system the tables come
  // from: "*.TPS" lists a.tps and B.Tps too.
  dlg.setFilter(dlg.filter() & ~QDir::CaseSensitive);

  // The proposed name's folder, or the working one where it does not exist.
  std::filesystem::path proposed = request.file.empty() ? std::filesystem::path() : files::os_path(request.file);
  std::error_code ec;
  std::filesystem::path dir = folder ? proposed : proposed.parent_path();
  if (dir.empty() || !std::filesystem::is_directory(dir, ec)) dir = std::filesystem::current_path(ec);
  dlg.setDirectory(QFile::decodeName(QByteArray::fromStdString(dir.string())));
  if (!folder && proposed.has_filename()) dlg.selectFile(QFile::decodeName(QByteArray::fromStdString(proposed.filename().string())));

  for (;;) {
    int result = QDialog::Rejected;
    run_modal(dlg, [&] { return result = dlg.exec(); });
    if (result != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return false;
    const std::filesystem::path name(QFile::encodeName(dlg.selectedFiles().front()).toStdString());
    if (save && std::filesystem::exists(name, ec)) {
      if (message(overwrite_question(request, name.string())) != BUTTON_YES) continue;
    }
    // The system's code works with the runtime's "\\" paths: the same file
    // chosen twice, or typed, compares equal.
    chosen = files::runtime_form(name);
    return true;
  }
}

void QtBackend::set_clipboard(std::string_view text) { QApplication::clipboard()->setText(to_qstring(text)); }

std::string QtBackend::clipboard() {
  // Characters outside the code page cannot reach the model: none are pasted.
  return to_bytes(QApplication::clipboard()->text()).value_or(std::string());
}

void QtBackend::open_document(std::int64_t, std::string_view file) {
  // The opener runs elsewhere, from another folder: it is given the whole path.
  std::error_code ec;
  std::filesystem::path os = files::os_path(file);
  std::filesystem::path whole = std::filesystem::absolute(os, ec).lexically_normal();
  if (ec) whole = os;
  QUrl url = QUrl::fromLocalFile(QFile::decodeName(QByteArray::fromStdString(whole.string())));
  if (opener_) {
    opener_(url);
  } else {
    QDesktopServices::openUrl(url);
  }
}
}  // namespace window
