#include "app/kit/dialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHash>
#include <QLineEdit>
#include <QStandardPaths>

#include "app/kit/centered_alert.h"
#include "app/kit/localization.h"

namespace orvane::kit {

namespace {
Dialogs* installed = nullptr;
NativeFileChooser nativeChooser;

// The folder of the last choice per purpose, for this run.
QHash<QString, QString>& lastFolders() {
    static QHash<QString, QString> folders;
    return folders;
}

QString purposeOf(const FileRequest& request) {
    return QString::number(int(request.kind)) + QLatin1Char(':') + request.extensions.join(QLatin1Char(','));
}

// Remembers where `chosen` was picked for the request's purpose: a file's folder, a folder's parent
// (so the next panel shows it among its neighbours).
void remember(const FileRequest& request, const QStringList& chosen) {
    if (chosen.isEmpty()) return;
    const QFileInfo first(chosen.front());
    const QString folder = request.kind == FileRequest::Kind::openFolder
                               ? QFileInfo(first.absoluteFilePath()).absolutePath()
                               : first.absolutePath();
    if (!folder.isEmpty()) lastFolders().insert(purposeOf(request), folder);
}

// The desktop's chooser, when one is installed and answers; remembers the choice.
std::optional<QStringList> askNative(const FileRequest& request) {
    if (!nativeChooser) return std::nullopt;
    auto chosen = nativeChooser(request, alertReferenceWindow());
    if (chosen) remember(request, *chosen);
    return chosen;
}

QString nameFilter(const QStringList& extensions) {
    if (extensions.isEmpty()) return {};
    QStringList patterns;
    for (const QString& extension : extensions) {
        patterns << QStringLiteral("*.") + extension;
        // Names made on other systems often carry the extension in capitals.
        patterns << QStringLiteral("*.") + extension.toUpper();
    }
    return patterns.join(QLatin1Char(' '));
}
}  // namespace

int Dialogs::run(CenteredAlert& alert) { return alert.runCentered(); }

std::optional<QString> Dialogs::askForName(const QString& current, const std::optional<QString>& title,
                                           const std::optional<QString>& message) {
    CenteredAlert alert(
        title.value_or(localized("Redenumește proiectul")),
        message.value_or(localized("Numele este doar o etichetă; folderul RAW și XMP-urile nu se modifică.")),
        alertReferenceWindow());
    auto* field = new QLineEdit(current);
    field->setObjectName(QStringLiteral("nameField"));
    field->setFixedSize(280, 24);
    field->selectAll();
    alert.setAccessory(field);
    alert.addChoice(localized("Redenumește"));
    // Escape and the close button keep the old name, whatever was typed.
    alert.addCancelChoice(localized("Anulează"));
    if (run(alert) != CenteredAlert::firstButton) return std::nullopt;
    const QString name = field->text().trimmed();
    if (name.isEmpty() || name == current) return std::nullopt;
    return name;
}

std::optional<QString> Dialogs::askForText(const QString& title, const QString& current, const QString& placeholder,
                                           const QString& confirmTitle) {
    CenteredAlert alert(title, QString(), alertReferenceWindow());
    auto* field = new QLineEdit(current);
    field->setObjectName(QStringLiteral("textField"));
    field->setPlaceholderText(placeholder);
    field->setFixedSize(280, 24);
    field->selectAll();
    alert.setAccessory(field);
    alert.addChoice(confirmTitle);
    alert.addCancelChoice(localized("Anulează"));
    if (run(alert) != CenteredAlert::firstButton) return std::nullopt;
    return field->text();
}

bool Dialogs::confirm(const QString& title, const QString& message, const QString& confirmTitle) {
    CenteredAlert alert(title, message, alertReferenceWindow());
    alert.addChoice(confirmTitle);
    alert.addCancelChoice(localized("Anulează"));
    return run(alert) == CenteredAlert::firstButton;
}

QStringList Dialogs::chooseFiles(const QString& message, const QStringList& extensions, bool multiple) {
    FileRequest request{FileRequest::Kind::openFiles, message, extensions, multiple, {}, {}};
    request.folder = startFolderFor(request);
    if (auto chosen = askNative(request)) return *chosen;
    const QString filter = nameFilter(extensions);
    QStringList chosen;
    if (multiple) {
        chosen = QFileDialog::getOpenFileNames(alertReferenceWindow(), message, request.folder, filter);
    } else {
        const QString path = QFileDialog::getOpenFileName(alertReferenceWindow(), message, request.folder, filter);
        if (!path.isEmpty()) chosen << path;
    }
    remember(request, chosen);
    return chosen;
}

std::optional<QString> Dialogs::chooseFolder(const QString& message) {
    FileRequest request{FileRequest::Kind::openFolder, message, {}, false, {}, {}};
    request.folder = startFolderFor(request);
    if (auto chosen = askNative(request)) return chosen->isEmpty() ? std::nullopt : std::optional(chosen->front());
    const QString path = QFileDialog::getExistingDirectory(alertReferenceWindow(), message, request.folder);
    if (path.isEmpty()) return std::nullopt;
    remember(request, {path});
    return path;
}

namespace {

// An open panel in which a folder with the bundle suffix is chosen as it stands: opening it (a double
// click, or "Open" on it) takes the folder instead of entering it.
class BundlePanel final : public QFileDialog {
public:
    BundlePanel(QWidget* parent, const QString& message, const QString& filter, QString suffix)
        : QFileDialog(parent, message, {}, filter), suffix_(std::move(suffix)) {
        setOption(QFileDialog::DontUseNativeDialog);
        setFileMode(QFileDialog::ExistingFile);
        connect(this, &QFileDialog::directoryEntered, this, [this](const QString& folder) {
            if (isBundle(folder)) {
                chosen_ = folder;
                QDialog::accept();
            }
        });
    }
    QString chosen() const { return chosen_; }
    void accept() override {
        const QStringList selected = selectedFiles();
        if (selected.size() == 1 && isBundle(selected.front())) {
            chosen_ = selected.front();
            QDialog::accept();
            return;
        }
        QFileDialog::accept();
        if (result() == QDialog::Accepted && !selectedFiles().isEmpty()) chosen_ = selectedFiles().front();
    }

private:
    bool isBundle(const QString& path) const {
        const QFileInfo info(path);
        return info.isDir() && info.fileName().endsWith(suffix_, Qt::CaseInsensitive) && info.fileName() != suffix_;
    }
    QString suffix_;
    QString chosen_;
};

}  // namespace

std::optional<QString> Dialogs::chooseFileOrBundle(const QString& message, const QStringList& extensions,
                                                   const QString& bundleSuffix) {
    QStringList patterns;
    for (const QString& e : extensions) patterns << QStringLiteral("*.") + e;
    patterns << QStringLiteral("*") + bundleSuffix;
    // The desktop's chooser cannot take a folder as a file: this one is always Qt's panel.
    const FileRequest request{FileRequest::Kind::openFiles, message, extensions, false, {}, {}};
    BundlePanel panel(alertReferenceWindow(), message, QStringLiteral("(%1)").arg(patterns.join(QLatin1Char(' '))),
                      bundleSuffix);
    panel.setDirectory(startFolderFor(request));
    if (panel.exec() != QDialog::Accepted || panel.chosen().isEmpty()) return std::nullopt;
    remember(request, {panel.chosen()});
    return panel.chosen();
}

std::optional<QString> Dialogs::chooseSaveFile(const QString& message, const QString& suggestedName,
                                               const QString& extension) {
    FileRequest request{FileRequest::Kind::saveFile, message, {extension}, false, {}, suggestedName};
    request.folder = startFolderFor(request);
    QString path;
    if (auto chosen = askNative(request)) {
        if (chosen->isEmpty()) return std::nullopt;
        path = chosen->front();
    } else {
        path = QFileDialog::getSaveFileName(alertReferenceWindow(), message,
                                            QDir(request.folder).filePath(suggestedName), nameFilter({extension}));
        if (path.isEmpty()) return std::nullopt;
        remember(request, {path});
    }
    if (!extension.isEmpty() && QFileInfo(path).suffix().compare(extension, Qt::CaseInsensitive) != 0)
        path += QLatin1Char('.') + extension;
    return path;
}

void setNativeFileChooser(NativeFileChooser chooser) { nativeChooser = std::move(chooser); }

QString startFolderFor(const FileRequest& request) {
    const QString last = lastFolders().value(purposeOf(request));
    if (!last.isEmpty() && QFileInfo(last).isDir()) return last;
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (!pictures.isEmpty() && QFileInfo(pictures).isDir()) return pictures;
    return QDir::homePath();
}

Dialogs& dialogs() {
    static Dialogs real;
    return installed ? *installed : real;
}

void setDialogs(Dialogs* replacement) { installed = replacement; }

}  // namespace orvane::kit
