#pragma once

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <memory>
#include <vector>

// A private D-Bus daemon that stands in for the system bus, with one
// python-dbusmock template (logind, timedated, …) on it, or for the session
// bus, with mocks of desktop services (our own templates in dbusmock/).
// Everything it starts, it stops again; the machine's own buses are never
// touched.
class MockSystemBus {
public:
    MockSystemBus() = default;
    MockSystemBus(const MockSystemBus&) = delete;
    MockSystemBus& operator=(const MockSystemBus&) = delete;
    ~MockSystemBus()
    {
        stopTemplate();
        stopProcess(m_daemon);
    }

    // Starts the daemon; false (with error()) when it could not.
    bool start() { return startDaemon() && connectControl(); }

    // start() in two steps, for a test that must start the daemon before
    // its QApplication (which may connect to the session bus at once) and
    // connect to it after.
    bool startDaemon()
    {
        m_address = QStringLiteral("unix:path=") + m_dir.filePath(QStringLiteral("system_bus"));
        m_daemon.setProgram(QStringLiteral("dbus-daemon"));
        m_daemon.setArguments({QStringLiteral("--session"), QStringLiteral("--nofork"),
                               QStringLiteral("--print-address=1"),
                               QStringLiteral("--address=") + m_address});
        m_daemon.start();
        if (!m_daemon.waitForStarted(5000) || !m_daemon.waitForReadyRead(5000))
            return fail(QStringLiteral("dbus-daemon did not start: ") + m_daemon.errorString());
        return true;
    }
    bool connectControl()
    {
        m_control = QDBusConnection::connectToBus(m_address, QStringLiteral("mock-control"));
        return m_control.isConnected() || fail(m_control.lastError().message());
    }

    QString address() const { return m_address; }
    // The test's own connection to the bus, for talking to the mock.
    QDBusConnection control() const { return m_control; }
    QString error() const { return m_error; }
    // Each call the mock received, one line each ("… SetTime 1245… False False").
    QString callLog() const
    {
        QFile file(m_dir.filePath(QStringLiteral("mock.log")));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // Starts a dbusmock template and waits until its name is on the bus.
    bool startTemplate(const QString& templateName, const QString& busName)
    {
        return startMock(QStringLiteral("--system"), templateName, busName, {}, {});
    }

    // The same on a bus that stands in for the session bus, with one of
    // our templates in dbusmock/ (a file name there), its parameters as
    // JSON and environment settings for it.
    bool startSessionTemplate(const QString& templateFile, const QString& busName,
                              const QString& parametersJson = {},
                              const QProcessEnvironment& extraEnv = {})
    {
        return startMock(QStringLiteral("--session"),
                         QStringLiteral(LANTOSHUT_MOCK_TEMPLATES "/") + templateFile, busName,
                         parametersJson, extraEnv);
    }

    // One of dbusmock's own templates (notification_daemon, …) on the bus
    // that stands in for the session bus.
    bool startStockSessionTemplate(const QString& templateName, const QString& busName,
                                   const QString& parametersJson = {})
    {
        return startMock(QStringLiteral("--session"), templateName, busName, parametersJson, {});
    }

    // Stops every mock started so far.
    void stopTemplate()
    {
        for (const auto& mock : m_mocks)
            stopProcess(*mock);
        m_mocks.clear();
    }

private:
    bool startMock(const QString& busOption, const QString& templateName, const QString& busName,
                   const QString& parametersJson, const QProcessEnvironment& extraEnv)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), m_address);
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
        env.insert(extraEnv);
        auto& mock = *m_mocks.emplace_back(std::make_unique<QProcess>());
        mock.setProcessEnvironment(env);
        mock.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The distribution's python, which has the dbusmock module.
        mock.setProgram(QStringLiteral("/usr/bin/python3"));
        QStringList args{QStringLiteral("-m"),
                         QStringLiteral("dbusmock"),
                         busOption,
                         QStringLiteral("--template"),
                         templateName,
                         QStringLiteral("-l"),
                         m_dir.filePath(QStringLiteral("mock.log"))};
        if (!parametersJson.isEmpty())
            args << QStringLiteral("--parameters") << parametersJson;
        mock.setArguments(args);
        mock.start();
        if (!mock.waitForStarted(5000))
            return fail(QStringLiteral("dbusmock did not start: ") + mock.errorString());
        const QDeadlineTimer deadline(15000);
        while (!m_control.interface()->isServiceRegistered(busName).value()) {
            if (deadline.hasExpired() || mock.state() != QProcess::Running)
                return fail(QStringLiteral("dbusmock did not come up with ") + busName);
            QThread::msleep(50);
        }
        return true;
    }

    bool fail(const QString& why)
    {
        m_error = why;
        return false;
    }

    static void stopProcess(QProcess& process)
    {
        if (process.state() == QProcess::NotRunning)
            return;
        process.terminate();
        if (!process.waitForFinished(5000)) {
            process.kill();
            process.waitForFinished(5000);
        }
    }

    QTemporaryDir m_dir;
    QString m_address;
    QString m_error;
    QProcess m_daemon;
    std::vector<std::unique_ptr<QProcess>> m_mocks;
    QDBusConnection m_control{QString()};
};
