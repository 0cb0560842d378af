/*
 * Decides how the user hears that editing has finished. An authorized or provisional app posts a
 * system notification. Otherwise a beep and an attention request are posted to the main executor,
 * when an Attention is given. notificationPermission maps the authorization to yes, no, or not yet
 * known.
 */
#include "app/model/user_notifications.h"

#include <QString>

#include "core/base/uuid.h"

namespace orvane::model {

using Authorization = platform::NotificationCenter::Authorization;

// A missing "notifyDone" value counts as enabled.
bool notifyDoneEnabled(const Defaults& defaults) { return defaults.boolValue("notifyDone").value_or(true); }

std::string editingFinishedBody(long long count) {
    return qtTrId("Editarea s-a terminat: %1 fotografii.").arg(count).toStdString();
}

void postEditingFinished(Authorization authorization, const std::string& title, long long count,
                         platform::NotificationCenter& center, std::shared_ptr<platform::Attention> attention,
                         MainExecutor& main) {
    if (authorization == Authorization::authorized || authorization == Authorization::provisional) {
        // A fresh random UUID text identifies each notification, so separate runs post separate
        // entries.
        center.add({Uuid::random().text(), title, editingFinishedBody(count), true});
        return;
    }
    // Without an Attention, a denied or undetermined authorization produces no signal at all.
    if (!attention) return;
    main.post([attention = std::move(attention)] {
        attention->beep();
        attention->requestAttention();
    });
}

std::optional<bool> notificationPermission(Authorization authorization) {
    switch (authorization) {
        case Authorization::denied: return false;
        case Authorization::authorized:
        case Authorization::provisional: return true;
        case Authorization::notDetermined:
        // These states give no settled answer, so the caller gets nullopt rather than a yes or no.
        case Authorization::ephemeral: return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace orvane::model
