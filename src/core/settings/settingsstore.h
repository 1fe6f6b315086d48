#pragma once

#include <QByteArray>
#include <QObject>
#include <QSettings>
#include <QString>
#include <QVariant>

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
} // namespace keys

// The one owner of the settings file (INI). Every write is saved at once and announced through
// valueChanged, so all readers of a key see the change live.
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
    Q_PROPERTY(bool priceAlerts READ priceAlerts WRITE setPriceAlerts NOTIFY priceAlertsChanged)
public:
    // `filePath` is the INI file; its folder is created on the first write.
    explicit SettingsStore(const QString &filePath, QObject *parent = nullptr);
    ~SettingsStore() override;

    // $XDG_CONFIG_HOME/quillmere/quillmere.conf
    static QString defaultFilePath();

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

    // A stored JSON document (kept as readable text in the file); empty when absent.
    std::optional<QByteArray> document(const QString &key) const;
    void setDocument(const QString &key, const QByteArray &json);

    // A plain-text key left by an older version, to be moved into the keyring.
    QString plainApiKey() const;
    void removePlainApiKey();

    QString filePath() const;

Q_SIGNALS:
    void valueChanged(const QString &key);
    void refreshIntervalChanged(int seconds);
    void appearanceModeChanged(const QString &mode);
    void reduceTransparencyChanged(bool on);
    void preferredBrowserChanged(const QString &browser);
    void priceAlertsChanged(bool on);

private:
    void write(const QString &key, const QVariant &value);
    void sync();
    mutable QSettings m_settings;
};

} // namespace quillmere
