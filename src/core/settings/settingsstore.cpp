#include "core/settings/settingsstore.h"

#include "core/util/logging.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace quillmere {

namespace {
constexpr int defaultRefreshInterval = 30;
} // namespace

SettingsStore::SettingsStore(const QString &filePath, QObject *parent)
    : QObject(parent)
    , m_settings(filePath, QSettings::IniFormat) {}

SettingsStore::~SettingsStore() = default;

QString SettingsStore::defaultFilePath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/quillmere/quillmere.conf");
}

QString SettingsStore::filePath() const {
    return m_settings.fileName();
}

int SettingsStore::refreshInterval() const {
    bool ok = false;
    const int value = m_settings.value(keys::refreshInterval).toInt(&ok);
    return ok ? value : defaultRefreshInterval;
}

void SettingsStore::setRefreshInterval(int seconds) {
    if (m_settings.contains(keys::refreshInterval) && refreshInterval() == seconds)
        return;
    write(keys::refreshInterval, seconds);
    Q_EMIT refreshIntervalChanged(seconds);
}

QString SettingsStore::appearanceMode() const {
    return m_settings.value(keys::appearanceMode, QStringLiteral("System")).toString();
}

void SettingsStore::setAppearanceMode(const QString &mode) {
    if (m_settings.contains(keys::appearanceMode) && appearanceMode() == mode)
        return;
    write(keys::appearanceMode, mode);
    Q_EMIT appearanceModeChanged(mode);
}

bool SettingsStore::reduceTransparency() const {
    return m_settings.value(keys::reduceTransparency, false).toBool();
}

void SettingsStore::setReduceTransparency(bool on) {
    if (m_settings.contains(keys::reduceTransparency) && reduceTransparency() == on)
        return;
    write(keys::reduceTransparency, on);
    Q_EMIT reduceTransparencyChanged(on);
}

QString SettingsStore::preferredBrowser() const {
    return m_settings.value(keys::preferredBrowser, QStringLiteral("System Default")).toString();
}

void SettingsStore::setPreferredBrowser(const QString &browser) {
    if (m_settings.contains(keys::preferredBrowser) && preferredBrowser() == browser)
        return;
    write(keys::preferredBrowser, browser);
    Q_EMIT preferredBrowserChanged(browser);
}

bool SettingsStore::priceAlerts() const {
    return m_settings.value(keys::priceAlerts, true).toBool();
}

void SettingsStore::setPriceAlerts(bool on) {
    if (m_settings.contains(keys::priceAlerts) && priceAlerts() == on)
        return;
    write(keys::priceAlerts, on);
    Q_EMIT priceAlertsChanged(on);
}

std::optional<QByteArray> SettingsStore::document(const QString &key) const {
    if (!m_settings.contains(key))
        return std::nullopt;
    // Documents are written as text so users can edit them; accept a byte array as well.
    const QVariant value = m_settings.value(key);
    if (value.typeId() == QMetaType::QByteArray)
        return value.toByteArray();
    return value.toString().toUtf8();
}

void SettingsStore::setDocument(const QString &key, const QByteArray &json) {
    write(key, QString::fromUtf8(json));
}

QString SettingsStore::plainApiKey() const {
    return m_settings.value(keys::apiKey).toString();
}

void SettingsStore::removePlainApiKey() {
    if (!m_settings.contains(keys::apiKey))
        return;
    m_settings.remove(keys::apiKey);
    sync();
}

void SettingsStore::write(const QString &key, const QVariant &value) {
    m_settings.setValue(key, value);
    sync();
    Q_EMIT valueChanged(key);
}

void SettingsStore::sync() {
    m_settings.sync();
    // The value still holds for this run; say why it will not be there next time.
    if (m_settings.status() != QSettings::NoError)
        qCWarning(lcAppState, "Could not save the settings file %s",
                  qUtf8Printable(m_settings.fileName()));
}

} // namespace quillmere
