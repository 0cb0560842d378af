/*
 * Supplies the home page's data and its decisions. It builds the time-of-day greeting from the
 * account name, the time-saved estimate and its figure, the three most recent projects, and which
 * headline, button and bottom section to show. HomeModel joins these to the app model and router:
 * it re-emits changed when projects, profiles or active jobs change, copies the current projects
 * for each content() call, and routes the page's buttons. It also offers the welcome sheet at most
 * once per process, after a delay.
 */
#include "app/home/home_model.h"

#include <pwd.h>
#include <unistd.h>

#include <QDateTime>
#include <QPointer>

#include <algorithm>
#include <cmath>

#include "app/kit/localization.h"
#include "app/model/duration_text.h"

namespace orvane::home {

namespace {
// Shared by every HomeModel in the process, so the welcome is offered only once per run, even if
// the page is rebuilt or recreated.
bool offered = false;
QString u(const char* text) { return QString::fromUtf8(text); }
}  // namespace

// Hours 0 to 4 count as night, 5 to 11 as morning, 12 to 17 as day and 18 onward as evening; for
// example, hour 17 gives the day greeting and 18 the evening one.
QString greetingPhrase(int hour) {
    if (hour < 5) return kit::localized("NOAPTE BUNĂ");
    if (hour < 12) return kit::localized("BUNĂ DIMINEAȚA");
    if (hour < 18) return kit::localized("BUNĂ ZIUA");
    return kit::localized("BUNĂ SEARA");
}

QString userFirstName(const QString& fullName) {
    // Empty pieces are skipped, so leading or doubled spaces do not yield an empty first name; "
    // Ana Maria" gives "Ana".
    const QStringList pieces = fullName.split(QChar(u' '), Qt::SkipEmptyParts);
    return pieces.isEmpty() ? QString() : pieces.first();
}

QString greetingTitle(int hour, const QString& fullName) {
    // The default case mapping, not the user's locale.
    const QString name = userFirstName(fullName).toUpper();
    // Without a usable name the greeting stands alone with no trailing comma.
    return name.isEmpty() ? greetingPhrase(hour) : greetingPhrase(hour) + QStringLiteral(", ") + name;
}

QString accountFullName() {
    // Fixed buffer for getpwuid_r's string data; a failed lookup, a missing entry or a null GECOS
    // field all give an empty name and so a greeting without a name.
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_gecos)
        return {};
    const QString gecos = QString::fromUtf8(found->pw_gecos);
    // Keeps the GECOS text before the first comma, the full-name part, so "Ana Pop,Office" gives
    // "Ana Pop".
    return gecos.section(u',', 0, 0);
}

QString greetingTitle() { return greetingTitle(QTime::currentTime().hour(), accountFullName()); }

double manualSecondsPerPhoto(const Defaults& defaults) {
    const std::optional<double> stored = defaults.numberValue("manualSecondsPerPhoto");
    // Read as a whole number; anything below 10 (or nothing usable) means the usual 40.
    const double whole = stored && std::isfinite(*stored) ? std::trunc(*stored) : 0.0;
    // Examples: a stored 35.9 gives 35; 9.99 truncates to 9 and falls back to 40; NaN or infinity
    // becomes 0 and so 40.
    return whole < 10 ? 40.0 : whole;
}

// Sums finished photos and worked seconds across all projects, then subtracts the work time from
// the manual time those photos would have taken.
TimeSaved timeSaved(const std::vector<Project>& projects, double manual) {
    TimeSaved t;
    for (const Project& p : projects) {
        t.photos += static_cast<std::int64_t>(p.done());
        t.worked += p.elapsed.value_or(0.0);
    }
    // For example, 100 photos at 40 seconds minus 1500 worked seconds gives 2500 seconds saved.
    const double estimate = manual * static_cast<double>(t.photos) - t.worked;
    // A negative or NaN estimate becomes 0; a positive infinity becomes the 1e15 cap that
    // savedTimeFigure also uses.
    t.seconds = std::isfinite(estimate) && estimate > 0 ? estimate : (estimate > 0 ? 1e15 : 0.0);
    return t;
}

QString SavedTimeFigure::text() const {
    QString out = QString::number(large) + u' ' + largeUnit;
    if (small) out += u' ' + QString::number(*small) + u' ' + smallUnit;
    return out;
}

SavedTimeFigure savedTimeFigure(double seconds) {
    // Limited before the conversion: a value set outside the application may be anything.
    const double limited = std::isfinite(seconds) ? std::clamp(seconds, 0.0, 1e15) : (seconds > 0 ? 1e15 : 0.0);
    const auto s = static_cast<std::int64_t>(std::llround(limited));
    const std::int64_t hours = s / 3600, minutes = s % 3600 / 60, secs = s % 60;
    // At one hour or more, the figure shows hours and minutes, so 3725 gives 1 h 2 min. From 60
    // seconds it shows minutes and seconds, so 125 gives 2 min 5 s. Below that it shows seconds
    // alone. The smaller unit is shown even when zero, so 3600 reads 1 h 0 min.
    if (s >= 3600) return {hours, QStringLiteral("h"), minutes, QStringLiteral("min")};
    if (s >= 60) return {minutes, QStringLiteral("min"), secs, QStringLiteral("s")};
    return {secs, QStringLiteral("s"), std::nullopt, {}};
}

// Export beats finish, and finish beats start, because the latest milestone is what the user last
// did. A project with none of these dates sorts after all others.
Date activityDate(const Project& project) {
    if (project.exportedAt) return *project.exportedAt;
    if (project.finishedAt) return *project.finishedAt;
    if (project.startedAt) return *project.startedAt;
    return Date::min();
}

std::vector<const Project*> recentProjects(const std::vector<Project>& projects) {
    std::vector<const Project*> each;
    for (const Project& p : projects) each.push_back(&p);
    return recentProjects(std::move(each));
}

std::vector<const Project*> recentProjects(std::vector<const Project*> out) {
    // A stable sort, so projects with equal activity dates keep their order from the list.
    std::stable_sort(out.begin(), out.end(),
                     [](const Project* a, const Project* b) { return activityDate(*a) > activityDate(*b); });
    // The home page lists at most three recent projects.
    if (out.size() > 3) out.resize(3);
    return out;
}

HomeContent homeContent(const std::vector<Project>& projects, bool hasBuiltProfile, double manual, bool english) {
    HomeContent c;
    const bool hasProjects = !projects.empty();
    c.saved = timeSaved(projects, manual);
    // The estimate replaces the headline only when there are projects and at least a minute saved,
    // so it never reads "0 s".
    c.showsEstimate = hasProjects && c.saved.seconds >= 60;
    if (c.showsEstimate)
        c.caption = kit::localized("economisite · %1 fotografii în %2")
                        .arg(c.saved.photos)
                        .arg(QString::fromStdString(model::durationText(c.saved.worked, english)));
    // A user with a built profile or any project is treated as returning and gets the shorter
    // headline and the "new project" button.
    const bool returning = hasBuiltProfile || hasProjects;
    c.headline =
        returning ? kit::localized("Ce facem azi?") : kit::localized("Editezi o nuntă întreagă în câteva minute.");
    c.buttonTitle = returning ? kit::localized("Proiect nou") : kit::localized("Începe să editezi");
    // Projects show the recent list; a built profile but no projects shows the empty note; a user
    // with neither sees the three intro steps.
    c.bottom = hasProjects ? BottomSection::recent : hasBuiltProfile ? BottomSection::noProjects : BottomSection::steps;
    return c;
}

QString photoCountText(const Project& project) {
    return kit::localizedCount("%lld fotografii", (long long)project.photos.size());
}

const std::vector<WelcomeStep>& welcomeSteps() {
    // Built once; QT_TRID_NOOP only marks the strings for extraction, so the stored texts stay as
    // ids and are translated where they are shown.
    static const std::vector<WelcomeStep> steps{
        // Keys: the sheet's labels show them in the interface's language.
        {u("photo.stack"), u(QT_TRID_NOOP("Alegi fotografiile")),
         u(QT_TRID_NOOP("Alegi nunta din catalogul Lightroom."))},
        {u("bolt.fill"), u(QT_TRID_NOOP("Se editează singur")),
         u(QT_TRID_NOOP("Vendrel aplică profilul AI pe toate fotografiile."))},
        {u("square.and.arrow.up"), u(QT_TRID_NOOP("Le trimiți în Lightroom")),
         u(QT_TRID_NOOP("Revizuiești rezultatele și livrezi mai rapid."))},
    };
    return steps;
}

// Each of the three connected signals triggers the view's full rebuild through changed.
HomeModel::HomeModel(model::AppModel& model, model::Router& router, QObject* parent)
    : QObject(parent), model_(model), router_(router) {
    connect(&model_, &model::AppModel::projectsChanged, this, &HomeModel::changed);
    connect(&model_, &model::AppModel::profilesChanged, this, &HomeModel::changed);
    // A run that ends changes what the page counts, with no change of the list.
    connect(&model_, &model::AppModel::activeJobsChanged, this, &HomeModel::changed);
}

// True as soon as any profile reports itself built.
bool HomeModel::hasBuiltProfile() const {
    const auto& profiles = model_.profiles();
    return std::any_of(profiles.begin(), profiles.end(), [](const Profile& p) { return p.isBuilt(); });
}

HomeContent HomeModel::content() const {
    // Each project as it stands now: a run that ended since the list was read counts its photos.
    std::vector<Project> current;
    // Copied so that homeContent works on values that stay fixed while it runs.
    for (const Project* p : model_.currentProjects()) current.push_back(*p);
    return homeContent(current, hasBuiltProfile(), manualSecondsPerPhoto(model_.defaults()),
                       kit::englishInterface());
}

void HomeModel::start() { router_.openQuickEdit(model_); }

void HomeModel::openProject(const Uuid& id) { router_.setRoute(model::Route::project(id)); }

void HomeModel::showAllProjects() { router_.setRoute(model::Route::projects()); }

// Offered only when there are no projects, and only once per run.
void HomeModel::pageShown() {
    if (!model_.projects().empty() || offered) return;
    offered = true;
    // The QPointer lets the delayed callback notice that this model was destroyed in the meantime.
    QPointer<HomeModel> self(this);
    model_.mainExecutor().postAfter(welcomeDelay, [self] {
        // A welcome arriving later would wait behind the user's sheet and cover their next step.
        if (self && !self->userHasStarted()) self->router_.setShowWelcome(true);
    });
}

// Any route other than home, any open sheet, or a pending profile-ready notice counts as the user
// having begun something.
bool HomeModel::userHasStarted() const {
    return router_.route() != model::Route::home() || router_.showNewProfile() || router_.showNewProject() ||
           router_.showQuickEdit() || router_.showGuide() || router_.showFeedback() ||
           model_.profileReady().has_value();
}

bool HomeModel::welcomeOffered() { return offered; }
// Resets the shared once-per-process flag so tests can exercise pageShown more than once.
void HomeModel::setWelcomeOfferedForTesting(bool value) { offered = value; }

}  // namespace orvane::home
