/*
 * Holds the state behind the feedback form: the message, the contact, whether to include version
 * info, and a send state that moves from idle to sending and then to sent or failed. Each setter
 * emits changed only when its value really changes, and a view rereads everything from the
 * getters. send builds the JSON body from form() and posts it on a background worker through the
 * injectable FeedbackServices. The outcome comes back to finish on this object. A generation
 * counter makes the answer to an earlier send count for nothing. After a successful send, the
 * dismiss callback runs after the closeAfterSent delay.
 */
#include "app/guide/feedback_model.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QPointer>
#include <QThreadPool>
#include <QUrl>

#include "app/kit/localization.h"
#include "app/model/app_version.h"
#include "core/update/update_download.h"

namespace orvane::guide {

// The standard wiring posts JSON through the shared UpdateDownload with requestTimeout. It runs
// work on the global thread pool, opens links through desktop services, and writes to the system
// clipboard.
FeedbackServices FeedbackServices::standard() {
    FeedbackServices s;
    s.post = [](const std::string& url, const std::string& body) {
        return UpdateDownload::shared().post(url, body, "application/json", FeedbackModel::requestTimeout);
    };
    s.background = [](std::function<void()> work) { QThreadPool::globalInstance()->start(std::move(work)); };
    s.openUrl = [](const QString& text) {
        // StrictMode rejects malformed text. An invalid link returns false without anything being
        // opened.
        const QUrl url(text, QUrl::StrictMode);
        return url.isValid() && QDesktopServices::openUrl(url);
    };
    s.copy = [](const QString& text) {
        QClipboard* clipboard = QGuiApplication::clipboard();
        clipboard->clear();
        clipboard->setText(text);
    };
    s.appVersion = model::appVersionText();
    s.systemVersion = systemVersionText();
    return s;
}

FeedbackModel::FeedbackModel(FeedbackConfig config, FeedbackServices services, std::shared_ptr<MainExecutor> main,
                             std::function<void()> dismiss, QObject* parent)
    : QObject(parent),
      config_(std::move(config)),
      services_(std::move(services)),
      main_(std::move(main)),
      dismiss_(std::move(dismiss)) {}

void FeedbackModel::setMessage(const QString& message) {
    // When the value is unchanged, the method returns early, so changed is not emitted.
    if (message == message_) return;
    message_ = message;
    emit changed();
}

void FeedbackModel::setContact(const QString& contact) {
    if (contact == contact_) return;
    contact_ = contact;
    emit changed();
}

void FeedbackModel::setIncludeInfo(bool include) {
    if (include == includeInfo_) return;
    includeInfo_ = include;
    emit changed();
}

FeedbackForm FeedbackModel::form() const {
    FeedbackForm f;
    f.message = message_;
    f.contact = contact_;
    f.includeInfo = includeInfo_;
    f.appVersion = services_.appVersion;
    f.systemVersion = services_.systemVersion;
    return f;
}

// Sending is blocked while a send is running or after it succeeded, and when the message is empty
// or only whitespace, as in "  \n". The failed state allows a retry.
bool FeedbackModel::canSend() const {
    return state_ != SendState::sending && state_ != SendState::sent &&
           !trimmedWhitespaceAndNewlines(message_).isEmpty();
}

QString FeedbackModel::sendTitle() const {
    return state_ == SendState::sent ? kit::localized("Trimis ✓") : kit::localized("Trimite");
}

QString FeedbackModel::statusText() const {
    switch (state_) {
        case SendState::failed:
            return kit::localized(
                "Nu s-a putut trimite acum (verifică internetul). Îl poți trimite prin e-mail sau îl poți copia.");
        case SendState::sent: return kit::localized("Mulțumim! Mesajul a ajuns la dezvoltator.");
        case SendState::idle:
        case SendState::sending: break;
    }
    return kit::localized("Mesajul se trimite direct, fără cont sau aplicație de e-mail.");
}

namespace {
struct Outcome {
    long status = 0;
    bool transportFailed = false;
};
}  // namespace

void FeedbackModel::send() {
    if (!canSend()) return;
    state_ = SendState::sending;
    // The generation is bumped before the work starts and captured by both the result handler and
    // the staleness check.
    const std::uint64_t generation = ++generation_;
    emit changed();
    const std::string url = feedbackEndpoint(config_.baseUrl).toStdString();
    const std::string body = feedbackRequestBody(form());
    // The post function is copied by value into the worker lambda, so the worker never reads
    // services_ through this.
    auto post = services_.post;
    model::deliverLater<Outcome>(
        services_.background, this,
        std::function<Outcome()>([post, url, body] {
            // Any exception from post becomes a transport failure with status 0, so finish still
            // runs and leaves the sending state.
            try {
                return Outcome{post(url, body), false};
            } catch (...) {
                // Any failure to get an answer (no network, a refused address, a time-out).
                return Outcome{0, true};
            }
        }),
        std::function<void(Outcome)>(
            [this, generation](Outcome o) { finish(o.status, o.transportFailed, generation); }),
        [generation](FeedbackModel* self) { return self->generation_ == generation; });
}

void FeedbackModel::finish(long status, bool transportFailed, std::uint64_t generation) {
    // An answer is dropped when a newer send has since bumped the generation, or when the state is
    // no longer sending.
    if (generation != generation_ || state_ != SendState::sending) return;
    // Only status 200 without a transport failure counts as sent. For example, 201 or 500 both
    // lead to failed.
    state_ = !transportFailed && status == 200 ? SendState::sent : SendState::failed;
    emit changed();
    if (state_ != SendState::sent) return;
    // The QPointer turns the delayed close into a no-op if the model is destroyed during the
    // closeAfterSent wait.
    QPointer<FeedbackModel> self(this);
    main_->postAfter(closeAfterSent, [self] {
        if (self && self->dismiss_) self->dismiss_();
    });
}

void FeedbackModel::openMail() {
    if (services_.openUrl) services_.openUrl(feedbackMailLink(config_.supportMail, form()));
}

void FeedbackModel::copyMessage() {
    if (services_.copy) services_.copy(feedbackClipboardText(config_.supportMail, form()));
    // copied_ only ever goes from false to true, so repeated copies write the clipboard each time
    // but emit changed once.
    if (!copied_) {
        copied_ = true;
        emit changed();
    }
}

}  // namespace orvane::guide
