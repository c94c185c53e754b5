// A desktop settings portal for tests, on the session bus its environment
// names: org.freedesktop.portal.Desktop with the Settings interface (ReadAll,
// Read, ReadOne, SettingChanged), serving the settings given at the start.
//   tandolo_fake_portal [--silent] [GROUP KEY TYPE:VALUE]...
// TYPE is b (true/false), s or i. Prints "ready" once it owns its name and
// "call METHOD" for every call it gets. A line "set GROUP KEY TYPE:VALUE" on
// standard input changes a setting and emits SettingChanged; it answers
// "changed". --silent takes calls and never answers them. Ends with its input.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QSocketNotifier>
#include <cstdio>
#include <unistd.h>

namespace {

using Groups = QMap<QString, QVariantMap>;

// The object path and the interface name are used both for registration and for the signals that
// Set sends.
const QString Path = QStringLiteral("/org/freedesktop/portal/desktop");
const QString Interface = QStringLiteral("org.freedesktop.portal.Settings");

// Splits at the first colon only, so "s:a:b" gives the string "a:b"; "b" takes just true or false,
// and "i" goes through toInt, which turns text that is not a number, as in "i:x", into 0 and still
// succeeds.
bool ParseValue(const QString& text, QVariant& value) {
    const QString kind = text.section(QLatin1Char(':'), 0, 0);
    const QString rest = text.section(QLatin1Char(':'), 1);
    if (kind == QLatin1String("b") &&
        (rest == QLatin1String("true") || rest == QLatin1String("false"))) {
        value = rest == QLatin1String("true");
    } else if (kind == QLatin1String("s")) {
        value = rest;
    } else if (kind == QLatin1String("i")) {
        value = rest.toInt();
    } else {
        return false;
    }
    return true;
}

// An empty pattern list, an empty pattern, an exact name or a prefix ending in a star matches:
// "a.*" matches "a.b", and so does "a.".
bool Matches(const QString& group, const QStringList& patterns) {
    if (patterns.isEmpty()) {
        return true;
    }
    for (const QString& pattern : patterns) {
        if (pattern.isEmpty() || pattern == group ||
            (pattern.endsWith(QLatin1Char('*')) && group.startsWith(pattern.chopped(1)))) {
            return true;
        }
    }
    return false;
}

class Portal final : public QDBusVirtualObject {
public:
    Portal(Groups groups, bool silent) : groups_(std::move(groups)), silent_(silent) {}

    // The text describes the three methods, the signal and the version property; handleMessage
    // only answers the methods, not the property.
    QString introspect(const QString&) const override {
        return QStringLiteral("<interface name=\"org.freedesktop.portal.Settings\">"
                              "<method name=\"ReadAll\"><arg type=\"as\" direction=\"in\"/>"
                              "<arg type=\"a{sa{sv}}\" direction=\"out\"/></method>"
                              "<method name=\"Read\"><arg type=\"s\" direction=\"in\"/><arg "
                              "type=\"s\" direction=\"in\"/>"
                              "<arg type=\"v\" direction=\"out\"/></method>"
                              "<method name=\"ReadOne\"><arg type=\"s\" direction=\"in\"/><arg "
                              "type=\"s\" direction=\"in\"/>"
                              "<arg type=\"v\" direction=\"out\"/></method>"
                              "<signal name=\"SettingChanged\"><arg type=\"s\"/><arg "
                              "type=\"s\"/><arg type=\"v\"/></signal>"
                              "<property name=\"version\" type=\"u\" access=\"read\"/>"
                              "</interface>");
    }

    // Messages for other interfaces return false, so this object does not claim them and they are
    // not printed.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& bus) override {
        if (message.interface() != Interface) {
            return false;
        }
        std::printf("call %s\n", qPrintable(message.member()));
        std::fflush(stdout);
        // In silent mode a call is printed and claimed but never answered, so the caller waits
        // until its own timeout.
        if (silent_) {
            return true;
        }
        const QList<QVariant> arguments = message.arguments();
        if (message.member() == QLatin1String("ReadAll") &&
            message.signature() == QLatin1String("as")) {
            // Reading argument 0 is fine here because the signature check above has just ensured
            // that one string list arrived.
            const QStringList patterns = arguments.at(0).toStringList();
            Groups answer;
            for (auto group = groups_.cbegin(); group != groups_.cend(); ++group) {
                if (Matches(group.key(), patterns)) {
                    answer.insert(group.key(), group.value());
                }
            }
            bus.send(message.createReply(QVariant::fromValue(answer)));
        } else if ((message.member() == QLatin1String("Read") ||
                    message.member() == QLatin1String("ReadOne")) &&
                   message.signature() == QLatin1String("ss")) {
            // An unknown group gives an empty map, which then falls through to the NotFound error
            // just like an unknown key.
            const QVariantMap group = groups_.value(arguments.at(0).toString());
            const QString key = arguments.at(1).toString();
            if (!group.contains(key)) {
                bus.send(message.createErrorReply(
                    QStringLiteral("org.freedesktop.portal.Error.NotFound"),
                    QStringLiteral("Requested setting not found")));
            } else {
                // Read wraps the value in one variant more, as portals always did.
                QVariant value = QVariant::fromValue(QDBusVariant(group.value(key)));
                // For a boolean true, ReadOne answers a variant holding true, while Read answers a
                // variant holding a variant that holds true.
                if (message.member() == QLatin1String("Read")) {
                    value = QVariant::fromValue(QDBusVariant(value));
                }
                bus.send(message.createReply(value));
            }
        } else {
            // A known method name with the wrong signature also ends here and gets UnknownMethod.
            bus.send(message.createErrorReply(QDBusError::UnknownMethod, message.member()));
        }
        return true;
    }

    void Set(const QString& group, const QString& key, const QVariant& value) {
        // A group or key not given at start is created, so later reads find it too.
        groups_[group][key] = value;
        QDBusMessage signal =
            QDBusMessage::createSignal(Path, Interface, QStringLiteral("SettingChanged"));
        signal << group << key << QVariant::fromValue(QDBusVariant(value));
        QDBusConnection::sessionBus().send(signal);
    }

private:
    Groups groups_;
    bool silent_;
};

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    // Both map types must be registered before any reply is built, so that they go out as a{sv}
    // and a{sa{sv}}.
    qDBusRegisterMetaType<QVariantMap>();
    qDBusRegisterMetaType<Groups>();
    QStringList arguments = QCoreApplication::arguments().mid(1);
    // Every --silent is removed wherever it stands, so the remaining arguments can be read as
    // triples.
    const bool silent = arguments.removeAll(QStringLiteral("--silent")) > 0;
    if (arguments.size() % 3 != 0) {
        std::fprintf(stderr, "usage: tandolo_fake_portal [--silent] [GROUP KEY TYPE:VALUE]...\n");
        return 2;
    }
    Groups groups;
    for (qsizetype i = 0; i < arguments.size(); i += 3) {
        QVariant value;
        if (!ParseValue(arguments.at(i + 2), value)) {
            std::fprintf(stderr, "bad value %s\n", qPrintable(arguments.at(i + 2)));
            return 2;
        }
        // A group and key given twice keeps the value that comes last.
        groups[arguments.at(i)][arguments.at(i + 1)] = value;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    Portal portal(groups, silent);
    // The object is registered before the name is claimed, so by the time "ready" is printed calls
    // to the name already reach the object.
    if (!bus.registerVirtualObject(Path, &portal) ||
        !bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop"))) {
        std::fprintf(stderr, "the portal's name or object is taken: %s\n",
                     qPrintable(bus.lastError().message()));
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);

    // Input is buffered because a read may end in the middle of a line; only complete lines are
    // handled and removed.
    QByteArray input;
    QSocketNotifier lines(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&lines, &QSocketNotifier::activated, &app, [&] {
        char chunk[512];
        const ssize_t got = ::read(STDIN_FILENO, chunk, sizeof chunk);
        // End of input or a read error ends the event loop, and with it the program.
        if (got <= 0) {
            QCoreApplication::quit();
            return;
        }
        input.append(chunk, got);
        qsizetype end = 0;
        while ((end = input.indexOf('\n')) >= 0) {
            // Words are split on single spaces, so a value containing a space or a doubled space
            // changes the word count and gets "bad line".
            const QStringList words = QString::fromUtf8(input.left(end)).split(QLatin1Char(' '));
            input.remove(0, end + 1);
            QVariant value;
            if (words.size() == 4 && words.at(0) == QLatin1String("set") &&
                ParseValue(words.at(3), value)) {
                portal.Set(words.at(1), words.at(2), value);
                std::printf("changed\n");
            } else {
                std::printf("bad line\n");
            }
            std::fflush(stdout);
        }
    });
    return QCoreApplication::exec();
}
