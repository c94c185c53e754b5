// The event sound settings read from a settings portal: a fake one on a
// private session bus.
#include "bell/PortalSoundSettings.h"

#include <QDBusConnection>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace tandolo {

// Lets GoogleTest print a SoundSettings in a failed comparison as "on, THEME" or "off, THEME"
// instead of as raw bytes.
void PrintTo(const SoundSettings& settings, std::ostream* out) {
    *out << (settings.eventSounds ? "on, " : "off, ") << settings.theme;
}

namespace {

// The settings group whose keys event-sounds and theme-name the tests set; keys under any other
// group name are ones the game should not take.
const char* const SoundGroup = "org.gnome.desktop.sound";

// A bus daemon of its own for the tests: no service on it starts by itself.
class PrivateBus {
public:
    // Leaves the address empty when no dbus-daemon is on the path or the temporary directory could
    // not be made; SetUp then fails every fixture test with "no dbus-daemon ran".
    PrivateBus() {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty() || !dir_.isValid()) {
            return;
        }
        // The config makes a session-type bus listening on a socket inside the temporary
        // directory, with a policy that lets any connection own any name and send anywhere, so the
        // fake portal can take its name.
        QFile config(dir_.filePath(QStringLiteral("bus.conf")));
        config.open(QIODevice::WriteOnly);
        config.write("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration "
                     "1.0//EN\" \"http://www.freedesktop.org/standards/dbus/1.0/"
                     "busconfig.dtd\">\n<busconfig><type>session</type><listen>unix:dir=" +
                     QFile::encodeName(dir_.path()) +
                     "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                     "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                     "<allow own=\"*\"/></policy></busconfig>\n");
        config.close();
        // --nofork keeps the daemon as this QProcess's own child, so the destructor's kill reaches
        // it; --print-address=1 writes the bus address as the first line on standard output, which
        // is read below.
        daemon_.start(daemon, {QStringLiteral("--config-file=") + config.fileName(),
                               QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        if (daemon_.waitForReadyRead(10'000)) {
            address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
        }
    }
    // Kills the daemon and waits for it before the temporary directory holding its socket is
    // removed, since members are destroyed after the destructor body.
    ~PrivateBus() {
        daemon_.kill();
        daemon_.waitForFinished();
    }
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    const QString& Address() const { return address_; }

private:
    QTemporaryDir dir_;
    QProcess daemon_;
    QString address_;
};

class FakePortal {
public:
    // Points the child's session bus at the private bus through DBUS_SESSION_BUS_ADDRESS, so the
    // fake portal registers there and not on the desktop's bus; its stderr passes through to the
    // test output.
    FakePortal(const QString& address, const QStringList& arguments) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
        process_.setProcessEnvironment(environment);
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(QStringLiteral(TANDOLO_FAKE_PORTAL), arguments);
        // The fake portal prints "ready" once it serves; Ready() reports whether that came within
        // ten seconds.
        ready_ = WaitForLine("ready");
    }
    // Closing its standard input is the signal for the fake portal to end; it is killed only if it
    // has not finished after five seconds.
    ~FakePortal() {
        process_.closeWriteChannel();
        if (!process_.waitForFinished(5000)) {
            process_.kill();
            process_.waitForFinished();
        }
    }
    FakePortal(const FakePortal&) = delete;
    FakePortal& operator=(const FakePortal&) = delete;

    bool Ready() const { return ready_; }

    // Sends "set GROUP KEY VALUE" on the child's standard input, where VALUE carries a type prefix
    // such as "b:true" or "s:name", and waits for the child's "changed" line, so the change has
    // been sent out before the test checks what the game saw.
    void Set(const QString& key, const QString& value, const char* group = SoundGroup) {
        process_.write("set " + QByteArray(group) + ' ' + key.toUtf8() + ' ' + value.toUtf8() +
                       '\n');
        EXPECT_TRUE(WaitForLine("changed"));
    }

    // The calls it has had so far.
    QStringList Calls() {
        // Gives the child up to 50 ms to report further calls, then collects whole lines; lines_
        // keeps every line read, so the result lists all calls since start, each without its "call
        // " prefix.
        process_.waitForReadyRead(50);
        ReadLines();
        QStringList calls;
        for (const QString& line : std::as_const(lines_)) {
            if (line.startsWith(QLatin1String("call "))) {
                calls.push_back(line.mid(5));
            }
        }
        return calls;
    }

private:
    void ReadLines() {
        while (process_.canReadLine()) {
            lines_.push_back(QString::fromUtf8(process_.readLine()).trimmed());
        }
    }
    // Polls for up to ten seconds, waking on new output or every 100 ms; it removes the one
    // matching line it found, so two Set calls in a row each need their own "changed".
    bool WaitForLine(const char* text) {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 10'000) {
            ReadLines();
            if (lines_.contains(QLatin1String(text))) {
                lines_.removeOne(QLatin1String(text));
                return true;
            }
            process_.waitForReadyRead(100);
        }
        return false;
    }

    QProcess process_;
    QStringList lines_;
    bool ready_ = false;
};

class PortalSettings : public ::testing::Test {
protected:
    // One bus daemon serves the whole suite: it is started before the first test and stopped after
    // the last, while each test starts its own fake portal.
    static void SetUpTestSuite() { bus_ = std::make_unique<PrivateBus>(); }
    static void TearDownTestSuite() { bus_.reset(); }

    void SetUp() override { ASSERT_FALSE(bus_->Address().isEmpty()) << "no dbus-daemon ran"; }

    std::unique_ptr<FakePortal> StartPortal(const QStringList& arguments) {
        auto portal = std::make_unique<FakePortal>(bus_->Address(), arguments);
        EXPECT_TRUE(portal->Ready()) << "the fake portal did not start";
        return portal;
    }

    // A connection of the game's own, as its session bus would be.
    QDBusConnection Connect() {
        // Each connection made in one test gets its own name (game1, game2, ...), because
        // connectToBus hands back an existing connection when the name is already in use.
        const QString name = QStringLiteral("game%1").arg(++connections_);
        QDBusConnection bus = QDBusConnection::connectToBus(bus_->Address(), name);
        EXPECT_TRUE(bus.isConnected());
        return bus;
    }

    static std::unique_ptr<PrivateBus> bus_;
    int connections_ = 0;
};

std::unique_ptr<PrivateBus> PortalSettings::bus_;

// Runs the event loop for up to five seconds until Current() equals wanted; the replies and change
// signals from the portal arrive only while events are being processed.
bool Becomes(PortalSoundSettings& settings, const SoundSettings& wanted) {
    return QTest::qWaitFor([&] { return settings.Current() == wanted; }, 5000);
}

// The 100 ms wait lets any call that construction might send reach the portal, so the empty list
// shows that construction alone asks nothing.
TEST_F(PortalSettings, AsksNothingBeforeTheFirstReadAndOnlyOnceAfter) {
    const auto portal = StartPortal({SoundGroup, "event-sounds", "b:false"});
    PortalSoundSettings settings(Connect());
    QTest::qWait(100);
    EXPECT_EQ(portal->Calls(), QStringList{});

    // The first Current() returns the defaults at once, without blocking on the reply; the answer
    // shows up in a later call. No theme-name is served here, and the expected theme then is
    // "freedesktop".
    EXPECT_EQ(settings.Current(), SoundSettings{}) << "the first read waited for the portal";
    ASSERT_TRUE(Becomes(settings, {false, "freedesktop"}));
    EXPECT_EQ(portal->Calls(), QStringList{QStringLiteral("ReadAll")});
}

TEST_F(PortalSettings, TakesBothChoicesAndFollowsTheirChanges) {
    const auto portal =
        StartPortal({SoundGroup, "event-sounds", "b:true", SoundGroup, "theme-name",
                     "s:tandolo-test", "org.gnome.desktop.interface", "gtk-theme", "s:Adwaita"});
    PortalSoundSettings settings(Connect());
    // Only the first Current() starts the read, so it is called once before Becomes waits for the
    // served values.
    settings.Current();
    ASSERT_TRUE(Becomes(settings, {true, "tandolo-test"}));

    portal->Set("theme-name", "s:other-theme");
    EXPECT_TRUE(Becomes(settings, {true, "other-theme"}));
    portal->Set("event-sounds", "b:false");
    EXPECT_TRUE(Becomes(settings, {false, "other-theme"}));
    portal->Set("event-sounds", "b:true");
    EXPECT_TRUE(Becomes(settings, {true, "other-theme"}));
    // An empty theme name means the default theme.
    portal->Set("theme-name", "s:");
    EXPECT_TRUE(Becomes(settings, {true, "freedesktop"}));

    // Other groups' keys of the same name, and values of a wrong type, are no
    // choice of the player's; a change after them still comes through.
    portal->Set("event-sounds", "b:false", "org.gnome.desktop.interface");
    portal->Set("theme-name", "s:elsewhere", "org.gnome.desktop.interface");
    // A boolean key given as a string and a string key given as an integer are ignored, like the
    // keys of the interface group; only the final "s:last" may change the result.
    portal->Set("event-sounds", "s:false");
    portal->Set("theme-name", "i:3");
    portal->Set("theme-name", "s:last");
    EXPECT_TRUE(Becomes(settings, {true, "last"}));
}

// No portal, one without GNOME's sound settings (KDE's), or one that never
// answers: the defaults, and no wait.
TEST_F(PortalSettings, KeepsTheDefaultsWhereNoPortalTells) {
    const struct {
        const char* name;
        QStringList portal; // empty: none runs
    } cases[] = {
        {"no portal", {}},
        {"no sound group", {"org.kde.kdeglobals.General", "ColorScheme", "s:Breeze"}},
        {"never answers", {"--silent", SoundGroup, "event-sounds", "b:false"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A null portal stands for a desktop with no portal running at all; Connect() still gives
        // a live connection to the private bus.
        const auto portal = c.portal.isEmpty() ? nullptr : StartPortal(c.portal);
        PortalSoundSettings settings(Connect());
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(settings.Current(), SoundSettings{});
        // Current() must return within a second even when the portal never replies; after 300 ms
        // more of events the settings are still the defaults, and any running portal was asked
        // ReadAll exactly once.
        EXPECT_LT(clock.elapsed(), 1000);
        QTest::qWait(300);
        EXPECT_EQ(settings.Current(), SoundSettings{});
        if (portal) {
            EXPECT_EQ(portal->Calls(), QStringList{QStringLiteral("ReadAll")});
        }
    }
}

TEST(PortalSettingsWithoutBus, KeepsTheDefaults) {
    // A connection that was never opened gives the defaults as well, without needing the private
    // bus.
    PortalSoundSettings settings(QDBusConnection(QStringLiteral("never connected")));
    EXPECT_EQ(settings.Current(), SoundSettings{});
}

} // namespace
} // namespace tandolo
