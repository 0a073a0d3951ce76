#pragma once

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusMetaType>
#include <QDBusReply>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// A private system bus with python-dbusmock's logind template on it, for
// tests of the real logind back end: nothing ever reaches the machine's
// own logind. Construct it before the process first touches the system
// bus, since the bus address is taken from DBUS_SYSTEM_BUS_ADDRESS once.
class MockLogind {
public:
    MockLogind()
    {
        const QString socket = m_dir.filePath(QStringLiteral("system.sock"));
        const QString config = m_dir.filePath(QStringLiteral("system.conf"));
        // First of all, so that whatever fails below, no call can find the
        // machine's own system bus.
        m_address = QStringLiteral("unix:path=") + socket;
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", m_address.toUtf8());
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly))
            return;
        file.write(QStringLiteral(
                       "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration "
                       "1.0//EN\" \"http://www.freedesktop.org/standards/dbus/1.0/"
                       "busconfig.dtd\"><busconfig><type>system</type><listen>unix:path=%1</"
                       "listen><auth>EXTERNAL</auth><policy context=\"default\"><allow "
                       "user=\"*\"/><allow own=\"*\"/><allow send_type=\"method_call\"/><allow "
                       "send_type=\"signal\"/><allow send_type=\"method_return\"/><allow "
                       "send_type=\"error\"/><allow receive_type=\"method_call\"/><allow "
                       "receive_type=\"signal\"/><allow receive_type=\"method_return\"/><allow "
                       "receive_type=\"error\"/></policy></busconfig>")
                       .arg(socket)
                       .toUtf8());
        file.close();

        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                        QStringLiteral("--nopidfile")});
        if (!m_daemon.waitForStarted() || !waitFor([&] { return QFile::exists(socket); }))
            return;

        // dbusmock needs the system's python with its gi bindings.
        m_mock.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_mock.start(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral("-m"), QStringLiteral("dbusmock"), QStringLiteral("--system"),
                      QStringLiteral("--template"), QStringLiteral("logind")});
        if (!m_mock.waitForStarted())
            return;
        m_bus = QDBusConnection::connectToBus(m_address, QStringLiteral("mock-logind-control"));
        m_ready = waitFor([&] {
            return m_bus.interface() &&
                   m_bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.login1"));
        });
    }

    ~MockLogind()
    {
        QDBusConnection::disconnectFromBus(QStringLiteral("mock-logind-control"));
        for (QProcess* p : {&m_mock, &m_daemon}) {
            p->terminate();
            if (!p->waitForFinished(3000))
                p->kill();
            p->waitForFinished(1000);
        }
    }
    MockLogind(const MockLogind&) = delete;
    MockLogind& operator=(const MockLogind&) = delete;

    bool ready() const { return m_ready; }

    // The mock's control interface on its main object.
    QDBusMessage mockCall(const QString& method, const QVariantList& args = {})
    {
        QDBusMessage m = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
            QStringLiteral("org.freedesktop.DBus.Mock"), method);
        m.setArguments(args);
        return m_bus.call(m);
    }

    // Each call as "Method arg, arg" in order, since the last clear.
    QStringList calls()
    {
        const QDBusMessage reply = mockCall(QStringLiteral("GetCalls"));
        QStringList out;
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return {QStringLiteral("<GetCalls failed: %1>").arg(reply.errorMessage())};
        const QDBusArgument list = reply.arguments().constFirst().value<QDBusArgument>();
        list.beginArray();
        while (!list.atEnd()) {
            quint64 time = 0;
            QString method;
            QVariantList args;
            list.beginStructure();
            list >> time >> method;
            list.beginArray();
            while (!list.atEnd()) {
                QDBusVariant v;
                list >> v;
                args << v.variant();
            }
            list.endArray();
            list.endStructure();
            QStringList texts;
            for (const QVariant& a : args)
                texts << a.toString();
            out << (texts.isEmpty() ? method : method + u' ' + texts.join(QStringLiteral(", ")));
        }
        list.endArray();
        return out;
    }

    void clearCalls() { mockCall(QStringLiteral("ClearCalls")); }

    // Replaces or adds a method of the Manager; code is dbusmock's Python.
    void setMethod(const QString& name, const QString& in, const QString& out, const QString& code)
    {
        mockCall(QStringLiteral("AddMethod"),
                 {QStringLiteral("org.freedesktop.login1.Manager"), name, in, out, code});
    }

    // Ends the mock: logind is then gone from the bus.
    void stopService()
    {
        m_mock.terminate();
        m_mock.waitForFinished(3000);
        waitFor([&] {
            return !m_bus.interface()->isServiceRegistered(
                QStringLiteral("org.freedesktop.login1"));
        });
    }

private:
    template <class F> static bool waitFor(F condition)
    {
        for (int i = 0; i < 200; ++i) {
            if (condition())
                return true;
            QTest::qWait(50);
        }
        return false;
    }

    QTemporaryDir m_dir;
    QString m_address;
    QProcess m_daemon;
    QProcess m_mock;
    QDBusConnection m_bus{QString()};
    bool m_ready = false;
};
