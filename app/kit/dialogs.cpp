/*
 * Presents the application's prompts and pickers. Name, text and confirmation prompts are
 * CenteredAlerts whose first choice confirms and whose "Anulează" choice also answers Escape and
 * closing. Each of them runs through run(). File, folder and save pickers are QFileDialogs
 * parented to alertReferenceWindow(). A folder-bundle picker uses a non-native panel. dialogs()
 * hands out the instance installed with setDialogs(), or a default one when none is installed.
 */
#include "app/kit/dialogs.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>

#include "app/kit/centered_alert.h"

namespace orvane::kit {

namespace {
// Null until setDialogs() installs a replacement, and null again after setDialogs(nullptr).
Dialogs* installed = nullptr;

// For {"jpg", "png"} this gives "*.jpg *.JPG *.png *.PNG". With no extensions it gives an empty
// string, so the picker applies no filter.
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

// The one place where these prompts execute an alert.
int Dialogs::run(CenteredAlert& alert) { return alert.runCentered(); }

// Returns nullopt when the prompt is cancelled, when the trimmed name is empty, or when it equals
// `current`. For example, "  Nunta  " over the current "Nunta" gives nullopt.
std::optional<QString> Dialogs::askForName(const QString& current, const std::optional<QString>& title,
                                           const std::optional<QString>& message) {
    CenteredAlert alert(title.value_or(QString::fromUtf8("Redenumește proiectul")),
                        message.value_or(QString::fromUtf8(
                            "Numele este doar o etichetă; folderul RAW și XMP-urile nu se modifică.")),
                        alertReferenceWindow());
    // The field has no parent until setAccessory() adds it to the alert's layout, which reparents
    // it. It lives as long as the stack-allocated alert, so it can still be read after run().
    auto* field = new QLineEdit(current);
    field->setObjectName(QStringLiteral("nameField"));
    field->setFixedSize(280, 24);
    // Everything is preselected, so the first keystroke replaces the old text.
    field->selectAll();
    alert.setAccessory(field);
    // Added first, so this choice is firstButton and the Return default.
    alert.addChoice(QString::fromUtf8("Redenumește"));
    // Escape and the close button keep the old name, whatever was typed.
    alert.addCancelChoice(QString::fromUtf8("Anulează"));
    // The cancel answer (firstButton + 1) and the no-choice answer (-1) both end here.
    if (run(alert) != CenteredAlert::firstButton) return std::nullopt;
    const QString name = field->text().trimmed();
    if (name.isEmpty() || name == current) return std::nullopt;
    return name;
}

std::optional<QString> Dialogs::askForText(const QString& title, const QString& current, const QString& placeholder,
                                           const QString& confirmTitle) {
    // No informative text: the alert shows only its title above the field.
    CenteredAlert alert(title, QString(), alertReferenceWindow());
    auto* field = new QLineEdit(current);
    field->setObjectName(QStringLiteral("textField"));
    field->setPlaceholderText(placeholder);
    field->setFixedSize(280, 24);
    field->selectAll();
    alert.setAccessory(field);
    alert.addChoice(confirmTitle);
    alert.addCancelChoice(QString::fromUtf8("Anulează"));
    if (run(alert) != CenteredAlert::firstButton) return std::nullopt;
    // Unlike askForName(), the text is returned as typed, untrimmed and possibly empty.
    return field->text();
}

bool Dialogs::confirm(const QString& title, const QString& message, const QString& confirmTitle) {
    CenteredAlert alert(title, message, alertReferenceWindow());
    alert.addChoice(confirmTitle);
    alert.addCancelChoice(QString::fromUtf8("Anulează"));
    return run(alert) == CenteredAlert::firstButton;
}

QStringList Dialogs::chooseFiles(const QString& message, const QStringList& extensions, bool multiple) {
    const QString filter = nameFilter(extensions);
    if (multiple) return QFileDialog::getOpenFileNames(alertReferenceWindow(), message, {}, filter);
    const QString path = QFileDialog::getOpenFileName(alertReferenceWindow(), message, {}, filter);
    // getOpenFileName() returns an empty path when cancelled, which becomes an empty list rather
    // than a list holding "".
    return path.isEmpty() ? QStringList{} : QStringList{path};
}

std::optional<QString> Dialogs::chooseFolder(const QString& message) {
    const QString path = QFileDialog::getExistingDirectory(alertReferenceWindow(), message);
    if (path.isEmpty()) return std::nullopt;
    return path;
}

namespace {

// An open panel in which a folder with the bundle suffix is chosen as it stands: opening it (a double
// click, or "Open" on it) takes the folder instead of entering it.
class BundlePanel final : public QFileDialog {
public:
    // The non-native dialog is needed for the directoryEntered signal and the accept() override to
    // see the user's actions. ExistingFile mode alone would never let a folder be chosen.
    BundlePanel(QWidget* parent, const QString& message, const QString& filter, QString suffix)
        : QFileDialog(parent, message, {}, filter), suffix_(std::move(suffix)) {
        setOption(QFileDialog::DontUseNativeDialog);
        setFileMode(QFileDialog::ExistingFile);
        // Entering a bundle, by a double click or by opening it, ends the dialog with the folder.
        // QDialog::accept() is called directly, skipping QFileDialog's own handling.
        connect(this, &QFileDialog::directoryEntered, this, [this](const QString& folder) {
            if (isBundle(folder)) {
                chosen_ = folder;
                QDialog::accept();
            }
        });
    }
    QString chosen() const { return chosen_; }
    // A single selected bundle is taken as it is. Anything else goes through QFileDialog's normal
    // accept, and chosen_ is set only if that really accepted the dialog.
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
    // With the suffix ".bundle", "Trip.BUNDLE" counts, but a folder named exactly ".bundle" does
    // not, and neither does a plain file with that ending.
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
    // No uppercase variants here, unlike nameFilter(). For extensions {"jpg"} and the suffix
    // ".bundle", the filter is "(*.jpg *.bundle)".
    QStringList patterns;
    for (const QString& e : extensions) patterns << QStringLiteral("*.") + e;
    patterns << QStringLiteral("*") + bundleSuffix;
    BundlePanel panel(alertReferenceWindow(), message, QStringLiteral("(%1)").arg(patterns.join(QLatin1Char(' '))),
                      bundleSuffix);
    // Cancelling, or an accept that recorded no path, gives nullopt.
    if (panel.exec() != QDialog::Accepted || panel.chosen().isEmpty()) return std::nullopt;
    return panel.chosen();
}

std::optional<QString> Dialogs::chooseSaveFile(const QString& message, const QString& suggestedName,
                                               const QString& extension) {
    QString path = QFileDialog::getSaveFileName(alertReferenceWindow(), message, suggestedName,
                                                nameFilter({extension}));
    if (path.isEmpty()) return std::nullopt;
    // The suffix comparison ignores case: "Export" becomes "Export.xmp", "a.XMP" stays as it is,
    // and "a.txt" becomes "a.txt.xmp".
    if (!extension.isEmpty() && QFileInfo(path).suffix().compare(extension, Qt::CaseInsensitive) != 0)
        path += QLatin1Char('.') + extension;
    return path;
}

Dialogs& dialogs() {
    // Built on the first call and used whenever no replacement is installed.
    static Dialogs real;
    return installed ? *installed : real;
}

// Passing null goes back to the built-in instance. The caller keeps ownership of the replacement,
// which must outlive its use.
void setDialogs(Dialogs* replacement) { installed = replacement; }

}  // namespace orvane::kit
