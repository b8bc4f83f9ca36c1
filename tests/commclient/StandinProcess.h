#pragma once

#include "tools/standin/TestCertificates.h"

#include <QProcess>
#include <QString>
#include <QStringList>

namespace testing_support {

// The stand-in synchronisation server run as its own process for one test, with certificates
// the test made: a root written to caFile() and a server certificate for 127.0.0.1.
class StandinProcess
{
public:
    // The root shared by the tests of one program.
    static const standin::Credential& authority();
    // deploy/settings.conf as shipped.
    static QByteArray shippedSettings();
    static standin::Credential serverFor(const QStringList& names, int notBeforeDays = -1, int notAfterDays = 365);

    // root: the served folder (TUDO/, PARC/, FULL/, PEDIDO/, inbox/).
    StandinProcess(const QString& root, const standin::Credential& server, const QStringList& extraArguments = {});
    ~StandinProcess();

    quint16 port() const { return m_port; }
    QString root() const { return m_root; }
    // The root's certificate as a file, for settings.conf.
    QString caFile() const { return m_root + QStringLiteral("/../ca.pem"); }
    // Points a program folder's Vandrel at this server: settings.conf as shipped with the root's
    // certificate, readable by its user only; the port and host lines of tessora.ini, its user
    // code line kept.
    void pointAt(const QString& programFolder) const;
    QString log() const;
    // Waits until the log holds the text count times (at most 20 s).
    bool waitForLog(const QString& text, int count = 1) const;
    bool waitForEnd(int milliseconds = 20000);

private:
    QString m_root;
    QProcess m_process;
    quint16 m_port = 0;
};

} // namespace testing_support
