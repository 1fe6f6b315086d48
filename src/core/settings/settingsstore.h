#pragma once

#include "core/util/clock.h"
#include "core/util/storedfile.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <map>
#include <memory>
#include <optional>

namespace quillmere {

// Settings keys. Nothing else is persisted.
namespace keys {
inline const QString apiKey = QStringLiteral("apiKey"); // only read, to migrate a plain copy
inline const QString refreshInterval = QStringLiteral("refreshInterval");
inline const QString appearanceMode = QStringLiteral("appearanceMode");
inline const QString reduceTransparency = QStringLiteral("reduceTransparency");
inline const QString preferredBrowser = QStringLiteral("preferredBrowser");
inline const QString notificationRules = QStringLiteral("notificationRules");
inline const QString travelNotificationSettings = QStringLiteral("travelNotificationSettings");
inline const QString watchlist = QStringLiteral("watchlist");
inline const QString appFeedbackState = QStringLiteral("appFeedbackState");
inline const QString customShortcuts = QStringLiteral("customShortcuts");
inline const QString priceAlerts = QStringLiteral("priceAlerts");
inline const QString chainBonusAlerts = QStringLiteral("chainBonusAlerts");
inline const QString keepHistory = QStringLiteral("keepHistory");
// Alerts are forwarded also while the screen is unlocked.
inline const QString forwardAlways = QStringLiteral("forwardAlways");
inline const QString bankInvestmentAlerts = QStringLiteral("bankInvestmentAlerts");
inline const QString drugCooldownWarning = QStringLiteral("drugCooldownWarning");
inline const QString medicalCooldownWarning = QStringLiteral("medicalCooldownWarning");
inline const QString boosterCooldownWarning = QStringLiteral("boosterCooldownWarning");
inline const QString releaseWarning = QStringLiteral("releaseWarning");
inline const QString energyRefillAlerts = QStringLiteral("energyRefillAlerts");
inline const QString nerveRefillAlerts = QStringLiteral("nerveRefillAlerts");
// Notifications wait while the local time is in the range; start and end in minutes of the day.
inline const QString quietHours = QStringLiteral("quietHours");
inline const QString quietHoursStart = QStringLiteral("quietHoursStart");
inline const QString quietHoursEnd = QStringLiteral("quietHoursEnd");
} // namespace keys

// One row per persisted value. A plain value lives in the INI file, with its default and, for a
// number, the bounds a stored value is read within; a document lives in its own JSON file.
struct SettingKey {
    QString name;
    QVariant fallback;
    qint64 minimum = 0;
    qint64 maximum = 0;
    QString fileName; // documents only
    QString label;    // documents only: what the user calls it, "watchlist"
    bool isDocument() const { return !fileName.isEmpty(); }
    bool isBounded() const { return minimum < maximum; }
};

// The one owner of the settings folder: plain values in an INI file, each JSON document in its
// own pretty-printed file beside it. Every write is saved at once and announced through
// valueChanged, so all readers of a key see the change live. A damaged file is copied aside
// before anything replaces it, and damageNotice says where the copy went.
class SettingsStore final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SettingsStore)
    Q_PROPERTY(int refreshInterval READ refreshInterval WRITE setRefreshInterval NOTIFY
                   refreshIntervalChanged)
    Q_PROPERTY(QString appearanceMode READ appearanceMode WRITE setAppearanceMode NOTIFY
                   appearanceModeChanged)
    Q_PROPERTY(bool reduceTransparency READ reduceTransparency WRITE setReduceTransparency NOTIFY
                   reduceTransparencyChanged)
    Q_PROPERTY(QString preferredBrowser READ preferredBrowser WRITE setPreferredBrowser NOTIFY
                   preferredBrowserChanged)
    Q_PROPERTY(QString damageNotice READ damageNotice NOTIFY damageNoticeChanged)
    Q_PROPERTY(bool priceAlerts READ priceAlerts WRITE setPriceAlerts NOTIFY priceAlertsChanged)
    Q_PROPERTY(bool keepHistory READ keepHistory WRITE setKeepHistory NOTIFY keepHistoryChanged)
public:
    // `filePath` is the INI file; the documents sit in its folder. Loading checks the file,
    // keeps a damaged one aside (its name stamped with the clock's time) and moves documents
    // left in the INI file by an older version into their own files.
    SettingsStore(const QString &filePath, const Clock &clock, QObject *parent = nullptr);
    explicit SettingsStore(const QString &filePath, QObject *parent = nullptr);
    ~SettingsStore() override;

    // $XDG_CONFIG_HOME/quillmere/quillmere.conf
    static QString defaultFilePath();
    // Every persisted value with its default, bounds or file.
    static const QList<SettingKey> &keyTable();
    static const SettingKey *findKey(const QString &name);

    // Read through the key table: an absent or unusable value reads as the default, a number
    // outside its bounds as the nearest bound.
    int refreshInterval() const;
    void setRefreshInterval(int seconds);
    QString appearanceMode() const;
    void setAppearanceMode(const QString &mode);
    bool reduceTransparency() const;
    void setReduceTransparency(bool on);
    QString preferredBrowser() const;
    void setPreferredBrowser(const QString &browser);
    // Watched items with a target price raise alerts (on unless switched off).
    bool priceAlerts() const;
    void setPriceAlerts(bool on);
    // An hourly row of stats and money goes into the history database (on unless switched off).
    bool keepHistory() const;
    void setKeepHistory(bool on);

    // Any on/off value of the key table; an unknown key reads as off. A change is announced
    // through valueChanged.
    bool flag(const QString &key) const;
    void setFlag(const QString &key, bool on);
    // Any bounded number of the key table, read within its bounds; 0 for an unknown key.
    int number(const QString &key) const;
    void setNumber(const QString &key, int value);

    // The bytes of a stored JSON document; empty when it has no file or it cannot be read (then
    // its saves are held for the run and the notice says so).
    std::optional<QByteArray> document(const QString &key);
    void setDocument(const QString &key, const QByteArray &json);
    QString documentFilePath(const QString &key) const;

    // The stored document decoded, or `fallback` when it is absent or unreadable. An unreadable
    // file is first kept as NAME.json.damaged-<date-time> (the newest five copies stay). With
    // `encodeFallback` the fallback is also stored.
    template <typename T>
    T loadOrDefault(const QString &key, std::optional<T> (*decode)(const QByteArray &), T fallback,
                    QByteArray (*encodeFallback)(const T &) = nullptr) {
        if (const auto stored = document(key)) {
            if (auto decoded = decode(*stored))
                return std::move(*decoded);
            keepDamagedDocument(key);
        }
        if (encodeFallback)
            setDocument(key, encodeFallback(fallback));
        return fallback;
    }

    // A plain-text key left by an older version, to be moved into the keyring.
    QString plainApiKey() const;
    void removePlainApiKey();

    QString filePath() const;
    QString folderPath() const;

    // Says where the copies of damaged files went and which saves failed, one line each; empty
    // when nothing went wrong.
    QString damageNotice() const { return m_damageNotices.join(QLatin1Char('\n')); }
    // Once the user has seen it.
    void clearDamageNotice();
    // Adds a line to the notice, such as another store's file held for the run.
    void addNotice(const QString &text);

Q_SIGNALS:
    void valueChanged(const QString &key);
    void refreshIntervalChanged(int seconds);
    void appearanceModeChanged(const QString &mode);
    void reduceTransparencyChanged(bool on);
    void preferredBrowserChanged(const QString &browser);
    void damageNoticeChanged();
    void priceAlertsChanged(bool on);
    void keepHistoryChanged(bool on);

private:
    void load();
    void moveDocumentsOutOfIni();
    void keepDamagedDocument(const QString &key);
    StoredFile *documentFile(const QString &key);
    void addDamageNotice(const QString &copyPath);
    QVariant plainValue(const QString &name) const;
    QString storedText(const QString &name) const;
    void write(const QString &key, const QVariant &value);
    void sync();

    SystemClock m_systemClock;
    const Clock &m_clock;
    QString m_filePath;
    // Every key of the INI file as Qt's reader names it ("key", "Section/key"), ours and any
    // other, written back whole at each save.
    QMap<QString, QVariant> m_values;
    // Held for the run when it exists but could not be read.
    StoredFile m_iniFile;
    std::map<QString, StoredFile> m_documentFiles;
    // The user hears of a failed save once, not at every retry.
    bool m_settingsSaveFailed = false;
    QStringList m_damageNotices;
    // Documents whose last save failed: the user hears of it once, not at every retry.
    QStringList m_failedSaves;
};

} // namespace quillmere
