#include "app/statuscommand.h"

#include "core/state/statusreport.h"
#include "platform/status/statusservice.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusReply>
#include <QJsonDocument>

#include <cstdio>

namespace quillmere::StatusCommand {

namespace {

void printLine(const QByteArray &text) {
    std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
    std::fputc('\n', stdout);
}

} // namespace

int run(Format format) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface() ||
        !bus.interface()->isServiceRegistered(StatusService::serviceName()).value()) {
        // Waybar runs us every few seconds and hides the module on its own; a line each time
        // would only fill its log.
        if (format != Format::waybar)
            std::fputs("quillmere: no running instance found on the session bus\n", stderr);
        return notRunning;
    }
    QDBusInterface remote(StatusService::serviceName(), StatusService::objectPath(),
                          StatusService::interfaceName(), bus);
    const QDBusReply<QString> reply = remote.call(QStringLiteral("Status"));
    if (!reply.isValid()) {
        const QDBusError::ErrorType kind = reply.error().type();
        if (kind == QDBusError::UnknownObject || kind == QDBusError::UnknownInterface ||
            kind == QDBusError::UnknownMethod) {
            // Something that is not Quillmere took the name.
            std::fprintf(stderr, "quillmere: %s is held by another program: %s\n",
                         qUtf8Printable(StatusService::serviceName()),
                         qUtf8Printable(StatusService::nameOwner(bus)));
            return 1;
        }
        std::fprintf(stderr, "quillmere: the running instance did not answer: %s\n",
                     qUtf8Printable(reply.error().message()));
        return 1;
    }
    const QJsonObject status = QJsonDocument::fromJson(reply.value().toUtf8()).object();
    switch (format) {
    case Format::json:
        printLine(QJsonDocument(status).toJson(QJsonDocument::Indented).trimmed());
        break;
    case Format::waybar:
        printLine(QJsonDocument(waybarJson(status)).toJson(QJsonDocument::Compact));
        break;
    case Format::summary:
        printLine(statusSummary(status).toUtf8());
        break;
    }
    return 0;
}

} // namespace quillmere::StatusCommand
