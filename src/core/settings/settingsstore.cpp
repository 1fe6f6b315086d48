#include "core/settings/settingsstore.h"

#include "core/model/appearancemode.h"
#include "core/model/preferredbrowser.h"
#include "core/settings/iniencoding.h"
#include "core/settings/inirepair.h"
#include "core/settings/refreshinterval.h"
#include "core/util/clock.h"
#include "core/util/logging.h"
#include "core/util/privatefiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSettings>
#include <QStandardPaths>

#include <algorithm>
#include <cmath>

#include <fcntl.h>
#include <sys/stat.h>

namespace quillmere {

namespace {

SettingKey plain(const QString &name, QVariant fallback, qint64 minimum = 0, qint64 maximum = 0) {
    return {name, std::move(fallback), minimum, maximum, {}, {}};
}

SettingKey documentIn(const QString &name, const char *fileName, const QString &label) {
    return {name, {}, 0, 0, QLatin1String(fileName), label};
}

QByteArray readAll(const QString &path, bool *readable = nullptr) {
    QFile file(path);
    const bool opened = file.open(QIODevice::ReadOnly);
    if (readable)
        *readable = opened;
    return opened ? file.readAll() : QByteArray();
}

// Out-of-range text such as "1e30" reads as the nearest bound rather than as the default.
qint64 boundedInteger(const SettingKey &key, const QString &text) {
    const qint64 fallback = key.fallback.toLongLong();
    bool ok = false;
    qint64 whole = text.trimmed().toLongLong(&ok);
    if (!ok) {
        const double number = text.trimmed().toDouble(&ok);
        if (!ok || std::isnan(number))
            return fallback;
        if (!key.isBounded())
            return fallback;
        if (number <= double(key.minimum))
            return key.minimum;
        if (number >= double(key.maximum))
            return key.maximum;
        whole = qint64(number);
    }
    return key.isBounded() ? std::clamp(whole, key.minimum, key.maximum) : whole;
}

// Every key and value as Qt's INI reader gives them, with its verdict on the text.
QMap<QString, QVariant> valuesIn(const QString &path, bool *formatError = nullptr) {
    const QSettings reader(path, QSettings::IniFormat);
    if (formatError)
        *formatError = reader.status() == QSettings::FormatError;
    QMap<QString, QVariant> values;
    for (const QString &key : reader.allKeys())
        values.insert(key, reader.value(key));
    return values;
}

// Qt's readers cache what they read by path, size and time of change, and would hand a later
// store in this process the old values of a rewrite of equal size within the same millisecond.
void moveChangeTimePast(const QString &path, const QDateTime &before) {
    if (!before.isValid() || QFileInfo(path).lastModified() > before)
        return;
    const qint64 ms = before.toMSecsSinceEpoch() + 1;
    const timespec at{time_t(ms / 1000), long(ms % 1000) * 1000000L};
    const timespec times[2] = {at, at};
    utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0);
}

std::optional<bool> flagFrom(const QString &text) {
    const QString word = text.trimmed().toLower();
    if (word == QLatin1String("true") || word == QLatin1String("1"))
        return true;
    if (word == QLatin1String("false") || word == QLatin1String("0"))
        return false;
    return std::nullopt;
}

// A document as an older version kept it in the INI file: text, bytes, or text that the INI
// reader split at its commas because it was not quoted.
QByteArray documentBytes(const QVariant &value) {
    if (value.typeId() == QMetaType::QByteArray)
        return value.toByteArray();
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QStringLiteral(", ")).toUtf8();
    return value.toString().toUtf8();
}

QByteArray prettyIfJson(const QByteArray &bytes) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        return bytes;
    return document.toJson(QJsonDocument::Indented);
}

} // namespace

const QList<SettingKey> &SettingsStore::keyTable() {
    static const QList<SettingKey> table{
        plain(keys::apiKey, QString()),
        plain(keys::refreshInterval, defaultRefreshInterval, minimumRefreshInterval,
              maximumRefreshInterval),
        plain(keys::appearanceMode, toString(AppearanceMode::system)),
        plain(keys::reduceTransparency, false),
        plain(keys::preferredBrowser, toString(PreferredBrowser::system)),
        plain(keys::priceAlerts, true),
        plain(keys::chainBonusAlerts, true),
        plain(keys::keepHistory, true),
        plain(keys::forwardAlways, false),
        plain(keys::bankInvestmentAlerts, true),
        // Minutes of warning before a cooldown or a stay ends; 0 is off.
        plain(keys::drugCooldownWarning, 0, 0, 15),
        plain(keys::medicalCooldownWarning, 0, 0, 15),
        plain(keys::boosterCooldownWarning, 0, 0, 15),
        plain(keys::releaseWarning, 0, 0, 15),
        plain(keys::energyRefillAlerts, false),
        plain(keys::nerveRefillAlerts, false),
        plain(keys::quietHours, false),
        plain(keys::quietHoursStart, 23 * 60, 0, 24 * 60 - 1),
        plain(keys::quietHoursEnd, 7 * 60, 0, 24 * 60 - 1),
        documentIn(keys::notificationRules, "notification-rules.json",
                   SettingsStore::tr("notification rules")),
        documentIn(keys::travelNotificationSettings, "travel-alerts.json",
                   SettingsStore::tr("travel alerts")),
        documentIn(keys::customShortcuts, "quick-links.json", SettingsStore::tr("quick links")),
        documentIn(keys::watchlist, "watchlist.json", SettingsStore::tr("watchlist")),
        documentIn(keys::appFeedbackState, "feedback.json", SettingsStore::tr("feedback answers")),
    };
    return table;
}

const SettingKey *SettingsStore::findKey(const QString &name) {
    const QList<SettingKey> &table = keyTable();
    const auto found = std::find_if(table.cbegin(), table.cend(),
                                    [&name](const SettingKey &key) { return key.name == name; });
    return found == table.cend() ? nullptr : &*found;
}

SettingsStore::SettingsStore(const QString &filePath, const Clock &clock, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
    , m_filePath(filePath)
    , m_iniFile(filePath, tr("settings"), lcSettings()) {
    load();
}

SettingsStore::SettingsStore(const QString &filePath, QObject *parent)
    : QObject(parent)
    , m_clock(m_systemClock)
    , m_filePath(filePath)
    , m_iniFile(filePath, tr("settings"), lcSettings()) {
    load();
}

SettingsStore::~SettingsStore() = default;

QString SettingsStore::defaultFilePath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/quillmere/quillmere.conf");
}

QString SettingsStore::filePath() const {
    return m_filePath;
}

QString SettingsStore::folderPath() const {
    return QFileInfo(m_filePath).absolutePath();
}

void SettingsStore::load() {
    // Files an older version left readable by others are narrowed before anything else.
    privatefiles::tightenFolder(folderPath());

    // Defaults for this run when it cannot be read, and the file is never written over: it
    // may hold everything.
    const std::optional<QByteArray> read = m_iniFile.read();
    if (m_iniFile.isHeld()) {
        addNotice(m_iniFile.heldNotice());
        return;
    }

    QStringList names;
    for (const SettingKey &key : keyTable())
        names.append(key.name);
    const bool readable = read.has_value();
    const QByteArray original = read.value_or(QByteArray());
    bool formatError = false;
    m_values = valuesIn(m_filePath, &formatError);
    const bool damaged = readable && (formatError || !inirepair::looksSound(original, names));
    if (damaged) {
        // The copy is for the user's edits, not for a key an older version left in clear.
        QString error;
        const QString copy = privatefiles::keepDamagedCopy(
            m_filePath, inirepair::withoutValueOf(original, keys::apiKey), m_clock.now(), &error);
        if (copy.isEmpty()) {
            // Without a copy the file is not rewritten here, so the user can still mend it.
            qCWarning(lcSettings, "The settings file %s was damaged and no copy could be kept: %s",
                      qUtf8Printable(m_filePath), qUtf8Printable(error));
            moveDocumentsOutOfIni();
            return;
        }
        qCWarning(lcSettings, "The settings file %s was damaged; a copy was kept at %s",
                  qUtf8Printable(m_filePath), qUtf8Printable(copy));
        addDamageNotice(copy);
        // Every line that still reads on its own is kept.
        const QDateTime before = QFileInfo(m_filePath).lastModified();
        if (privatefiles::writeFile(m_filePath, inirepair::salvage(original, names), &error)) {
            moveChangeTimePast(m_filePath, before);
            m_values = valuesIn(m_filePath);
        } else {
            qCWarning(lcSettings, "Could not repair the settings file %s: %s",
                      qUtf8Printable(m_filePath), qUtf8Printable(error));
        }
    }
    moveDocumentsOutOfIni();
}

void SettingsStore::moveDocumentsOutOfIni() {
    bool moved = false;
    for (const SettingKey &key : keyTable()) {
        if (!key.isDocument() || !m_values.contains(key.name))
            continue;
        const QString path = documentFilePath(key.name);
        // A file already there is newer than what the INI file still holds.
        if (!QFileInfo::exists(path)) {
            QString error;
            if (!privatefiles::writeFile(
                    path, prettyIfJson(documentBytes(m_values.value(key.name))), &error)) {
                qCWarning(lcSettings, "Could not move %s into %s: %s", qUtf8Printable(key.name),
                          qUtf8Printable(path), qUtf8Printable(error));
                continue;
            }
            qCInfo(lcSettings, "Moved %s into %s", qUtf8Printable(key.name), qUtf8Printable(path));
        }
        m_values.remove(key.name);
        moved = true;
    }
    if (moved)
        sync();
}

QString SettingsStore::storedText(const QString &name) const {
    const QVariant value = m_values.value(name);
    // An unquoted hand-edited text with a comma reads back as a list.
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QStringLiteral(", "));
    return value.toString();
}

QVariant SettingsStore::plainValue(const QString &name) const {
    const SettingKey *key = findKey(name);
    if (!key || key->isDocument())
        return {};
    if (!m_values.contains(name))
        return key->fallback;
    const QString text = storedText(name);
    switch (key->fallback.typeId()) {
    case QMetaType::Int:
        return int(boundedInteger(*key, text));
    case QMetaType::Bool:
        return flagFrom(text).value_or(key->fallback.toBool());
    default:
        return text;
    }
}

int SettingsStore::refreshInterval() const {
    return plainValue(keys::refreshInterval).toInt();
}

void SettingsStore::setRefreshInterval(int seconds) {
    const SettingKey *key = findKey(keys::refreshInterval);
    const int bounded = int(std::clamp<qint64>(seconds, key->minimum, key->maximum));
    if (m_values.contains(keys::refreshInterval) &&
        storedText(keys::refreshInterval) == QString::number(bounded))
        return;
    write(keys::refreshInterval, bounded);
    Q_EMIT refreshIntervalChanged(bounded);
}

QString SettingsStore::appearanceMode() const {
    return plainValue(keys::appearanceMode).toString();
}

void SettingsStore::setAppearanceMode(const QString &mode) {
    if (m_values.contains(keys::appearanceMode) && appearanceMode() == mode)
        return;
    write(keys::appearanceMode, mode);
    Q_EMIT appearanceModeChanged(mode);
}

bool SettingsStore::reduceTransparency() const {
    return plainValue(keys::reduceTransparency).toBool();
}

void SettingsStore::setReduceTransparency(bool on) {
    if (m_values.contains(keys::reduceTransparency) &&
        flagFrom(storedText(keys::reduceTransparency)) == on)
        return;
    write(keys::reduceTransparency, on);
    Q_EMIT reduceTransparencyChanged(on);
}

bool SettingsStore::priceAlerts() const {
    return plainValue(keys::priceAlerts).toBool();
}

void SettingsStore::setPriceAlerts(bool on) {
    if (m_values.contains(keys::priceAlerts) && flagFrom(storedText(keys::priceAlerts)) == on)
        return;
    write(keys::priceAlerts, on);
    Q_EMIT priceAlertsChanged(on);
}

bool SettingsStore::flag(const QString &key) const {
    const SettingKey *row = findKey(key);
    if (!row || row->isDocument() || row->fallback.typeId() != QMetaType::Bool)
        return false;
    return plainValue(key).toBool();
}

void SettingsStore::setFlag(const QString &key, bool on) {
    const SettingKey *row = findKey(key);
    if (!row || row->isDocument() || row->fallback.typeId() != QMetaType::Bool)
        return;
    if (m_values.contains(key) && flagFrom(storedText(key)) == on)
        return;
    write(key, on);
}

bool SettingsStore::keepHistory() const {
    return plainValue(keys::keepHistory).toBool();
}

void SettingsStore::setKeepHistory(bool on) {
    if (m_values.contains(keys::keepHistory) && flagFrom(storedText(keys::keepHistory)) == on)
        return;
    write(keys::keepHistory, on);
    Q_EMIT keepHistoryChanged(on);
}

int SettingsStore::number(const QString &key) const {
    const SettingKey *row = findKey(key);
    if (!row || !row->isBounded() || row->fallback.typeId() != QMetaType::Int)
        return 0;
    return plainValue(key).toInt();
}

void SettingsStore::setNumber(const QString &key, int value) {
    const SettingKey *row = findKey(key);
    if (!row || !row->isBounded() || row->fallback.typeId() != QMetaType::Int)
        return;
    const int bounded = int(std::clamp<qint64>(value, row->minimum, row->maximum));
    if (m_values.contains(key) && storedText(key) == QString::number(bounded))
        return;
    write(key, bounded);
}

QString SettingsStore::preferredBrowser() const {
    return plainValue(keys::preferredBrowser).toString();
}

void SettingsStore::setPreferredBrowser(const QString &browser) {
    if (m_values.contains(keys::preferredBrowser) && preferredBrowser() == browser)
        return;
    write(keys::preferredBrowser, browser);
    Q_EMIT preferredBrowserChanged(browser);
}

QString SettingsStore::documentFilePath(const QString &key) const {
    const SettingKey *row = findKey(key);
    if (!row || !row->isDocument())
        return {};
    return folderPath() + QLatin1Char('/') + row->fileName;
}

StoredFile *SettingsStore::documentFile(const QString &key) {
    const SettingKey *row = findKey(key);
    if (!row || !row->isDocument())
        return nullptr;
    auto found = m_documentFiles.find(key);
    if (found == m_documentFiles.end())
        found = m_documentFiles
                    .emplace(key, StoredFile(documentFilePath(key), row->label, lcSettings()))
                    .first;
    return &found->second;
}

std::optional<QByteArray> SettingsStore::document(const QString &key) {
    StoredFile *file = documentFile(key);
    if (!file)
        return std::nullopt;
    const bool wasHeld = file->isHeld();
    std::optional<QByteArray> bytes = file->read();
    if (file->isHeld() && !wasHeld)
        addNotice(file->heldNotice());
    return bytes;
}

void SettingsStore::setDocument(const QString &key, const QByteArray &json) {
    StoredFile *file = documentFile(key);
    if (!file) {
        qCWarning(lcSettings, "Not a stored document: %s", qUtf8Printable(key));
        return;
    }
    const QString path = file->path();
    privatefiles::WriteError error;
    // The value still holds for this run; say why it will not be there next time.
    if (file->write(json, &error)) {
        m_failedSaves.removeAll(key);
    } else if (!m_failedSaves.contains(key)) {
        m_failedSaves.append(key);
        qCWarning(lcSettings, "Could not save %s: %s", qUtf8Printable(path),
                  qUtf8Printable(error.reason));
        const QString why = error.diskFull ? tr("the disk is full") : error.reason;
        addNotice(tr("Could not save your %1: %2").arg(findKey(key)->label, why));
    }
    Q_EMIT valueChanged(key);
}

void SettingsStore::keepDamagedDocument(const QString &key) {
    const QString path = documentFilePath(key);
    bool readable = false;
    const QByteArray bytes = readAll(path, &readable);
    // An empty copy would keep nothing, and could replace an earlier one that holds something.
    if (!readable || bytes.isEmpty()) {
        qCWarning(lcSettings, "%s is %s; its defaults are used", qUtf8Printable(path),
                  readable ? "empty" : "unreadable");
        return;
    }
    // Each damage keeps its own copy, so a second one never destroys the first.
    QString error;
    const QString copy = privatefiles::keepDamagedCopy(path, bytes, m_clock.now(), &error);
    if (copy.isEmpty()) {
        qCWarning(lcSettings, "%s is unreadable and no copy could be kept: %s",
                  qUtf8Printable(path), qUtf8Printable(error));
        return;
    }
    qCWarning(lcSettings, "%s is unreadable; a copy was kept at %s", qUtf8Printable(path),
              qUtf8Printable(copy));
    addDamageNotice(copy);
}

void SettingsStore::addDamageNotice(const QString &copyPath) {
    addNotice(tr("Your settings file was damaged; a copy was kept at %1")
                  .arg(QDir::toNativeSeparators(copyPath)));
}

void SettingsStore::addNotice(const QString &text) {
    m_damageNotices.append(text);
    Q_EMIT damageNoticeChanged();
}

void SettingsStore::clearDamageNotice() {
    if (m_damageNotices.isEmpty())
        return;
    m_damageNotices.clear();
    Q_EMIT damageNoticeChanged();
}

QString SettingsStore::plainApiKey() const {
    return m_values.value(keys::apiKey).toString();
}

void SettingsStore::removePlainApiKey() {
    if (!m_values.contains(keys::apiKey))
        return;
    m_values.remove(keys::apiKey);
    sync();
}

void SettingsStore::write(const QString &key, const QVariant &value) {
    m_values.insert(key, value);
    sync();
    Q_EMIT valueChanged(key);
}

void SettingsStore::sync() {
    if (m_iniFile.isHeld())
        return;
    const QDateTime before = QFileInfo(m_filePath).lastModified();
    privatefiles::WriteError error;
    // Our own writer: Qt's reports success after a short write and leaves a cut file.
    if (privatefiles::writeFile(m_filePath, iniencoding::encode(m_values), &error)) {
        moveChangeTimePast(m_filePath, before);
        m_settingsSaveFailed = false;
        return;
    }
    if (m_settingsSaveFailed)
        return;
    m_settingsSaveFailed = true;
    qCWarning(lcSettings, "Could not save the settings file %s: %s", qUtf8Printable(m_filePath),
              qUtf8Printable(error.reason));
    addNotice(tr("Could not save your settings: %1")
                  .arg(error.diskFull ? tr("the disk is full") : error.reason));
}

} // namespace quillmere
