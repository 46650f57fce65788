// Sending to a real SMTP server on loopback (python3-aiosmtpd): plain, TLS from the first byte,
// STARTTLS; LOGIN and PLAIN; the failures that must send nothing; and calvetra-mail.

#include "common/officeca.h"
#include "mail/mailbatch.h"
#include "mail/smtpsettings.h"
#include "mail/smtptransport.h"

#include "mail/mailtestsupport.h"
#include "testsupport.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QTcpServer>

using namespace mail;

namespace {

SmtpSettings settingsFor(int port, SmtpSecurity security = SmtpSecurity::None)
{
    SmtpSettings s;
    s.host = QStringLiteral("127.0.0.1");
    s.port = port;
    s.security = security;
    s.sender = QStringLiteral("ufficio@esempio.it");
    s.timeoutSeconds = 5;
    return s;
}

QList<MailAddress> to(const QStringList &addresses)
{
    return *parseAddressLines(addresses);
}

MailDraft draft(const QString &subject = QStringLiteral("Prova"),
                const QString &text = QStringLiteral("Testo"))
{
    return MailDraft{subject, text, {}};
}

QString onlyReason(const QList<RecipientOutcome> &outcomes)
{
    return outcomes.size() == 1 ? outcomes.first().result.reason
                                : QStringLiteral("%1 outcomes").arg(outcomes.size());
}

} // namespace

class TestSmtp : public QObject
{
    Q_OBJECT

    TestCertificates m_certificates;

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_certificates.ok()); }

    void oneMessagePerRecipientWithItsOwnTo()
    {
        SmtpTestServer server({});
        QVERIFY(server.port() > 0);
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("preventivo è.pdf")));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("%PDF-1.4\n\0\x01", 11) == 11);
        file.close();
        MailDraft d = draft(QStringLiteral("Perché è così"), QStringLiteral("."));
        d.attachmentPaths = {file.fileName()};
        const QList<RecipientOutcome> outcomes =
            sendToEach(settingsFor(server.port()), d,
                       to({QStringLiteral("a@esempio.it, Bianca <b@esempio.it>"),
                           QStringLiteral("c@esempio.it")}));
        QCOMPARE(outcomes.size(), 3);
        for (const RecipientOutcome &o : outcomes)
            QVERIFY2(o.result.sent(), qPrintable(o.result.reason));
        const QJsonArray messages = server.messages();
        QCOMPARE(messages.size(), 3);
        const QStringList expected = {"a@esempio.it", "b@esempio.it", "c@esempio.it"};
        for (int i = 0; i < 3; ++i) {
            const QJsonObject m = messages[i].toObject();
            QCOMPARE(m.value(u"mail_from").toString(), QStringLiteral("ufficio@esempio.it"));
            QCOMPARE(m.value(u"rcpt_tos").toArray(), QJsonArray{expected[i]});
            QCOMPARE(m.value(u"to_addresses").toArray(), QJsonArray{expected[i]});
            QVERIFY(m.value(u"crlf_only").toBool());
            QCOMPARE(m.value(u"subject").toString(), QStringLiteral("Perché è così"));
            QCOMPARE(m.value(u"text").toString(), QStringLiteral(".\r\n"));
            const QJsonObject a = m.value(u"attachments").toArray().first().toObject();
            QCOMPARE(a.value(u"filename").toString(), QStringLiteral("preventivo è.pdf"));
            QCOMPARE(a.value(u"size").toInt(), 11);
        }
    }

    void secureModesWithEachMechanism_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("security");
        QTest::addColumn<QString>("exclude");
        QTest::addColumn<QString>("mechanism");
        QTest::newRow("tls, LOGIN") << "tls" << int(SmtpSecurity::ImplicitTls) << "PLAIN"
                                    << "LOGIN";
        QTest::newRow("tls, PLAIN") << "tls" << int(SmtpSecurity::ImplicitTls) << "LOGIN"
                                    << "PLAIN";
        QTest::newRow("starttls, LOGIN") << "starttls" << int(SmtpSecurity::StartTls) << "PLAIN"
                                         << "LOGIN";
        QTest::newRow("starttls, PLAIN") << "starttls" << int(SmtpSecurity::StartTls) << "LOGIN"
                                         << "PLAIN";
        QTest::newRow("plain, PLAIN") << "plain" << int(SmtpSecurity::None) << "LOGIN"
                                      << "PLAIN";
    }
    void secureModesWithEachMechanism()
    {
        QFETCH(QString, mode);
        QFETCH(int, security);
        QFETCH(QString, exclude);
        QFETCH(QString, mechanism);
        SmtpTestServer server(
            QStringList{"--mode", mode, "--auth", "utente:segreta'è", "--exclude", exclude} +
            m_certificates.serve(QStringLiteral("good")));
        SmtpSettings s = settingsFor(server.port(), SmtpSecurity(security));
        s.caFile = m_certificates.ca();
        s.authenticate = true;
        s.userName = QStringLiteral("utente");
        s.password = QStringLiteral("segreta'è");
        const QString longLine = QString(2000, u'y');
        const QList<RecipientOutcome> outcomes =
            sendToEach(s, draft(QStringLiteral("Oggetto"), QStringLiteral(".\n..\n") + longLine),
                       to({QStringLiteral("d@esempio.it"), QStringLiteral("e@esempio.it")}));
        QVERIFY2(outcomes[0].result.sent() && outcomes[1].result.sent(),
                 qPrintable(outcomes[0].result.reason));
        QCOMPARE(server.messages().size(), 2);
        const QJsonObject m = server.messages().first().toObject();
        QCOMPARE(m.value(u"text").toString(),
                 QStringLiteral(".\r\n..\r\n") + longLine + QStringLiteral("\r\n"));
        QStringList expectedEvents;
        if (mode == u"starttls")
            expectedEvents << QStringLiteral("STARTTLS");
        expectedEvents << QStringLiteral("AUTH %1 ok").arg(mechanism);
        QCOMPARE(server.events(), expectedEvents); // one connection, one AUTH for both messages
    }

    void attachmentsArriveByteForByte()
    {
        SmtpTestServer server(QStringList{"--mode", "tls"} +
                              m_certificates.serve(QStringLiteral("good")));
        QTemporaryDir dir;
        QList<QByteArray> contents = {QByteArray(), QByteArray(301, 'a'), QByteArray(302, 'b'),
                                      QByteArray()};
        contents[3].resize(100 * 1000);
        for (qsizetype i = 0; i < contents[3].size(); ++i)
            contents[3][i] = char((i * 7919 + 13) % 256);
        MailDraft d = draft();
        for (qsizetype i = 0; i < contents.size(); ++i) {
            QFile f(dir.filePath(QStringLiteral("allegato%1.bin").arg(i)));
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write(contents[i]) == contents[i].size());
            d.attachmentPaths << f.fileName();
        }
        SmtpSettings s = settingsFor(server.port(), SmtpSecurity::ImplicitTls);
        s.caFile = m_certificates.ca();
        QVERIFY(sendToEach(s, d, to({QStringLiteral("e@esempio.it")})).first().result.sent());
        const QJsonArray got = server.messages().first().toObject().value(u"attachments").toArray();
        QCOMPARE(got.size(), contents.size());
        for (qsizetype i = 0; i < contents.size(); ++i) {
            QCOMPARE(got[i].toObject().value(u"filename").toString(),
                     QStringLiteral("allegato%1.bin").arg(i));
            QCOMPARE(
                got[i].toObject().value(u"sha256").toString(),
                QString::fromLatin1(
                    QCryptographicHash::hash(contents[i], QCryptographicHash::Sha256).toHex()));
        }
    }

    // Each of these must end with an Italian reason naming the cause, no message delivered and
    // no credentials given.
    void failuresSendNothing_data()
    {
        QTest::addColumn<QStringList>("serverArguments");
        QTest::addColumn<int>("security");
        QTest::addColumn<bool>("trustTestAuthority");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("failure");
        QTest::addColumn<QString>("reason");
        const QStringList good = m_certificates.serve(QStringLiteral("good"));
        const QStringList self = m_certificates.serve(QStringLiteral("self"));
        const QStringList wrongHost = m_certificates.serve(QStringLiteral("wronghost"));
        QTest::newRow("self-signed")
            << (QStringList{"--mode", "tls"} + self) << int(SmtpSecurity::ImplicitTls) << true
            << "pw" << int(SendFailure::Certificate) << "certificato non valido per 127.0.0.1";
        QTest::newRow("wrong host name")
            << (QStringList{"--mode", "tls"} + wrongHost) << int(SmtpSecurity::ImplicitTls) << true
            << "pw" << int(SendFailure::Certificate) << "il nome del server non corrisponde";
        QTest::newRow("authority not trusted")
            << (QStringList{"--mode", "tls"} + good) << int(SmtpSecurity::ImplicitTls) << false
            << "pw" << int(SendFailure::Certificate) << "certificato non valido";
        QTest::newRow("starttls, self-signed")
            << (QStringList{"--mode", "starttls"} + self) << int(SmtpSecurity::StartTls) << true
            << "pw" << int(SendFailure::Certificate) << "certificato non valido";
        QTest::newRow("TLS 1.1 at most")
            << (QStringList{"--mode", "tls", "--old-tls"} + good) << int(SmtpSecurity::ImplicitTls)
            << true << "pw" << int(SendFailure::Tls) << "connessione protetta";
        QTest::newRow("no STARTTLS offered")
            << QStringList{"--mode", "plain"} << int(SmtpSecurity::StartTls) << true << "pw"
            << int(SendFailure::Tls) << "non offre STARTTLS";
        QTest::newRow("wrong password")
            << (QStringList{"--mode", "tls"} + good) << int(SmtpSecurity::ImplicitTls) << true
            << "sbagliata" << int(SendFailure::Authentication) << "autenticazione rifiutata";
        QTest::newRow("never greets")
            << QStringList{"--mode", "silent"} << int(SmtpSecurity::None) << true << "pw"
            << int(SendFailure::Timeout) << "tempo scaduto";
        QTest::newRow("tls, never greets")
            << QStringList{"--mode", "silent"} << int(SmtpSecurity::ImplicitTls) << true << "pw"
            << int(SendFailure::Timeout) << "tempo scaduto";
    }
    void failuresSendNothing()
    {
        QFETCH(QStringList, serverArguments);
        QFETCH(int, security);
        QFETCH(bool, trustTestAuthority);
        QFETCH(QString, password);
        SmtpTestServer server(serverArguments + QStringList{"--auth", "utente:pw"});
        QVERIFY(server.port() > 0);
        SmtpSettings s = settingsFor(server.port(), SmtpSecurity(security));
        s.timeoutSeconds = 2;
        if (trustTestAuthority)
            s.caFile = m_certificates.ca();
        s.authenticate = true;
        s.userName = QStringLiteral("utente");
        s.password = password;
        const QList<RecipientOutcome> outcomes =
            sendToEach(s, draft(), to({QStringLiteral("f@esempio.it")}));
        QCOMPARE(outcomes.size(), 1);
        const SendResult &r = outcomes.first().result;
        QTEST(int(r.failure), "failure");
        QFETCH(QString, reason);
        QVERIFY2(r.reason.contains(reason), qPrintable(r.reason));
        QVERIFY(!r.reason.contains(password));
        QCOMPARE(server.messages().size(), 0);
        for (const QString &event : server.events())
            QVERIFY2(!event.endsWith(QStringLiteral(" ok")), qPrintable(event));
        if (QTest::currentDataTag() != QByteArray("wrong password"))
            QVERIFY2(server.events().filter(QStringLiteral("AUTH")).isEmpty(),
                     qPrintable(server.events().join(u',')));
    }

    void closedPort()
    {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        const int port = probe.serverPort();
        probe.close();
        const QList<RecipientOutcome> outcomes =
            sendToEach(settingsFor(port), draft(), to({QStringLiteral("g@esempio.it")}));
        QCOMPARE(int(outcomes.first().result.failure), int(SendFailure::Connection));
        QVERIFY2(outcomes.first().result.reason.contains(QStringLiteral("connessione")),
                 qPrintable(onlyReason(outcomes)));
    }

    void aRefusedRecipientDoesNotStopTheOthers()
    {
        SmtpTestServer server({"--reject", "no@esempio.it"});
        const QList<RecipientOutcome> outcomes =
            sendToEach(settingsFor(server.port()), draft(),
                       to({QStringLiteral("si@esempio.it"), QStringLiteral("no@esempio.it"),
                           QStringLiteral("ok@esempio.it")}));
        QVERIFY(outcomes[0].result.sent());
        QCOMPARE(int(outcomes[1].result.failure), int(SendFailure::Refused));
        QVERIFY2(outcomes[1].result.reason.contains(QStringLiteral("destinatario rifiutato")),
                 qPrintable(outcomes[1].result.reason));
        QVERIFY(outcomes[1].result.reason.contains(QStringLiteral("550")));
        QVERIFY(outcomes[2].result.sent());
        QCOMPARE(server.messages().size(), 2);
        const QString summary = batchSummary(outcomes);
        QVERIFY(summary.startsWith(QStringLiteral("Termine Invio Messaggi !\nInviati 2 di 3.")));
        QVERIFY(summary.contains(
            QStringLiteral("Messaggio Non inviato a : no@esempio.it - destinatario rifiutato")));
    }

    void acceptedMessageIsSentWhateverQuitDoes()
    {
        SmtpTestServer server({"--drop-quit"});
        const QList<RecipientOutcome> outcomes =
            sendToEach(settingsFor(server.port()), draft(), to({QStringLiteral("h@esempio.it")}));
        QVERIFY2(outcomes.first().result.sent(), qPrintable(onlyReason(outcomes)));
        QCOMPARE(server.messages().size(), 1);
    }

    void injectedHeadersStayInTheSubject()
    {
        SmtpTestServer server({});
        QVERIFY(sendToEach(settingsFor(server.port()),
                           draft(QStringLiteral("Ciao\r\nBcc: spia@esempio.it")),
                           to({QStringLiteral("i@esempio.it")}))
                    .first()
                    .result.sent());
        const QJsonObject m = server.messages().first().toObject();
        QCOMPARE(m.value(u"rcpt_tos").toArray(), QJsonArray{"i@esempio.it"});
        for (const QJsonValue &name : m.value(u"header_names").toArray())
            QVERIFY(name.toString().compare(QStringLiteral("bcc"), Qt::CaseInsensitive) != 0);
    }

    void cancelledBeforeTheNextRecipient()
    {
        SmtpTestServer server({});
        int started = 0;
        BatchProgress progress;
        progress.starting = [&](int, int) { ++started; };
        progress.keepGoing = [&] { return started < 1; };
        const QList<RecipientOutcome> outcomes = sendToEach(
            settingsFor(server.port()), draft(),
            to({QStringLiteral("l@esempio.it"), QStringLiteral("m@esempio.it")}), progress);
        QCOMPARE(int(outcomes[1].result.failure), int(SendFailure::Cancelled));
        QCOMPARE(started, 1);
    }

    // "Annulla" while a slow server takes a message: that message is delivered and counts as
    // sent, the next one is not tried.
    void aMessageInFlightWhenCancelledIsSent()
    {
        SmtpTestServer server({"--slow-data", "2"});
        // "Annulla" half a second into the first message: on loopback its bytes are gone by
        // then, and the server is still taking its time to answer.
        QElapsedTimer sinceStart;
        BatchProgress progress;
        progress.starting = [&](int, int) {
            if (!sinceStart.isValid())
                sinceStart.start();
        };
        progress.keepGoing = [&] { return !sinceStart.isValid() || sinceStart.elapsed() < 500; };
        const QList<RecipientOutcome> outcomes = sendToEach(
            settingsFor(server.port()), draft(),
            to({QStringLiteral("l@esempio.it"), QStringLiteral("m@esempio.it")}), progress);
        QVERIFY2(outcomes[0].result.sent(), qPrintable(outcomes[0].result.reason));
        QCOMPARE(int(outcomes[1].result.failure), int(SendFailure::Cancelled));
        QCOMPARE(server.messages().size(), 1);
        QVERIFY(mail::batchSummary(outcomes).contains(QStringLiteral("Inviati 1 di 2")));
    }

    // A refused password is given once, not once per recipient; a server that never answers
    // costs one time-out, not one per recipient. The rest are reported not sent.
    void aServerFailureEndsTheRun_data()
    {
        QTest::addColumn<QStringList>("serverArguments");
        QTest::addColumn<int>("failure");
        QTest::newRow("password refused")
            << QStringList{"--auth", "utente:pw"} << int(SendFailure::Authentication);
        QTest::newRow("never answers")
            << QStringList{"--mode", "silent"} << int(SendFailure::Timeout);
    }
    void aServerFailureEndsTheRun()
    {
        QFETCH(QStringList, serverArguments);
        QFETCH(int, failure);
        SmtpTestServer server(serverArguments);
        QVERIFY(server.port() > 0);
        SmtpSettings s = settingsFor(server.port());
        s.timeoutSeconds = 1;
        s.authenticate = true;
        s.userName = QStringLiteral("utente");
        s.password = QStringLiteral("sbagliata");
        const QList<RecipientOutcome> outcomes =
            sendToEach(s, draft(),
                       to({QStringLiteral("a@esempio.it"), QStringLiteral("b@esempio.it"),
                           QStringLiteral("c@esempio.it"), QStringLiteral("d@esempio.it")}));
        QCOMPARE(outcomes.size(), 4);
        QCOMPARE(int(outcomes[0].result.failure), failure);
        for (int i = 1; i < 4; ++i)
            QVERIFY2(outcomes[i].result.reason.contains(QStringLiteral("non tentato")),
                     qPrintable(outcomes[i].result.reason));
        // One login refused, or one connection left waiting: nothing tried again.
        const QStringList events = server.events();
        QCOMPARE(events.filter(QStringLiteral("AUTH")).size(),
                 failure == int(SendFailure::Authentication) ? 1 : 0);
        QCOMPARE(events.filter(QStringLiteral("CONNECT")).size(),
                 failure == int(SendFailure::Timeout) ? 1 : 0);
        QCOMPARE(server.messages().size(), 0);
    }

    // A server certificate signed by the office's own authority: refused until the authority
    // is stored in the archive, then trusted by every send of the program, its tool included,
    // beside the system's authorities.
    void theOfficeAuthorityStoredInTheArchive()
    {
        SmtpTestServer server(QStringList{"--mode", "tls"} +
                              m_certificates.serve(QStringLiteral("good")));
        FreshArchive archive;
        archive.native(
            QStringLiteral("UPDATE opzioni SET SmtpHost = ?, SmtpPorta = ?, SmtpMittenteEmail = ?"),
            {QStringLiteral("127.0.0.1"), server.port(), QStringLiteral("ufficio@esempio.it")});
        const QStringList send{archive.path(), "--to", "si@esempio.it", "--security", "tls",
                               "--timeout",    "5"};
        const ToolRun refused = runTool(QStringLiteral("calvetra-mail"), send);
        QCOMPARE(refused.exitCode, 1);
        QVERIFY2(refused.out.contains(QStringLiteral("certificato")) ||
                     refused.err.contains(QStringLiteral("certificato")),
                 qPrintable(refused.out + refused.err));

        QFile ca(m_certificates.ca());
        QVERIFY(ca.open(QIODevice::ReadOnly));
        const QByteArray pem = ca.readAll();
        QCOMPARE(*officeCaCertificates(pem), 1);
        QVERIFY(writeOfficeCa(archive.connection(), pem));
        const db::Result<SmtpSettings> stored = readSmtpSettings(archive.connection());
        QVERIFY(stored);
        QCOMPARE(stored->officeCa, pem);
        const ToolRun sent = runTool(QStringLiteral("calvetra-mail"), send);
        QVERIFY2(sent.exitCode == 0, qPrintable(sent.out + sent.err));
        QCOMPARE(server.messages().size(), 1);

        // In the program: the same settings, one message.
        SmtpSettings protectedSettings = *stored;
        protectedSettings.security = SmtpSecurity::ImplicitTls;
        QVERIFY(sendToEach(protectedSettings, draft(), to({QStringLiteral("e@esempio.it")}))
                    .first()
                    .result.sent());
        QCOMPARE(server.messages().size(), 2);
        // Taken away: refused again.
        QVERIFY(writeOfficeCa(archive.connection(), {}));
        QVERIFY(readSmtpSettings(archive.connection())->officeCa.isEmpty());
        QCOMPARE(runTool(QStringLiteral("calvetra-mail"), send).exitCode, 1);
    }

    // What the options window accepts as the office's authority.
    void officeAuthorityFiles()
    {
        QFile ca(m_certificates.ca());
        QVERIFY(ca.open(QIODevice::ReadOnly));
        const QByteArray pem = ca.readAll();
        QCOMPARE(*officeCaCertificates(pem + "\n" + pem), 2);
        QVERIFY(officeCaCertificates("").message().contains(QStringLiteral("non contiene")));
        QVERIFY(officeCaCertificates(pem.left(pem.size() / 2))
                    .message()
                    .contains(QStringLiteral("incompleto")));
        QVERIFY(officeCaCertificates(QByteArray(pem).replace('M', '!'))
                    .message()
                    .contains(QStringLiteral("non è leggibile")));
        QVERIFY(officeCaCertificates(pem + "-----BEGIN PRIVATE KEY-----\nAAAA\n")
                    .message()
                    .contains(QStringLiteral("chiave privata")));
    }

    void commandLine()
    {
        SmtpTestServer server({"--reject", "no@esempio.it"});
        FreshArchive archive;
        archive.native(
            QStringLiteral("UPDATE opzioni SET SmtpHost = ?, SmtpPorta = ?, SmtpMittenteEmail = ?"),
            {QStringLiteral("127.0.0.1"), server.port(), QStringLiteral("ufficio@esempio.it")});
        const auto run = [&](const QStringList &args, QString *output) {
            QProcess tool;
            tool.start(QStringLiteral(CALVETRA_BIN_DIR "/calvetra-mail"), args);
            tool.waitForFinished(60000);
            *output = QString::fromUtf8(tool.readAllStandardOutput() + tool.readAllStandardError());
            return tool.exitCode();
        };
        QTemporaryDir dir;
        QFile body(dir.filePath(QStringLiteral("testo.txt")));
        QVERIFY(body.open(QIODevice::WriteOnly) && body.write("Buongiorno,\n.\nè tutto.\n") > 0);
        body.close();
        QString output;
        QCOMPARE(run({archive.path(), "--to", "si@esempio.it", "--to", "Altro <altro@esempio.it>",
                      "--subject", "Avviso", "--body-file", body.fileName(), "--attach",
                      body.fileName(), "--timeout", "5"},
                     &output),
                 0);
        QCOMPARE(output, QStringLiteral("inviato si@esempio.it\ninviato altro@esempio.it\n"));
        QCOMPARE(server.messages().size(), 2);
        QCOMPARE(server.messages().first().toObject().value(u"text").toString(),
                 QStringLiteral("Buongiorno,\r\n.\r\nè tutto.\r\n"));

        QCOMPARE(run({archive.path(), "--to", "no@esempio.it", "--to", "si@esempio.it"}, &output),
                 1);
        QVERIFY2(
            output.startsWith(QStringLiteral("non inviato no@esempio.it: destinatario rifiutato")),
            qPrintable(output));
        QVERIFY(output.endsWith(QStringLiteral("inviato si@esempio.it\n")));

        // Wrong usage, a wrong address or a missing attachment: nothing goes out.
        QCOMPARE(run({archive.path()}, &output), 2);
        QCOMPARE(run({archive.path(), "--to", "non-un-indirizzo"}, &output), 2);
        QVERIFY(output.contains(QStringLiteral("non è un indirizzo email valido")));
        QCOMPARE(run({archive.path(), "--to", "si@esempio.it", "--attach",
                      dir.filePath(QStringLiteral("manca"))},
                     &output),
                 2);
        QVERIFY(output.contains(QStringLiteral("non esiste")));
        QCOMPARE(server.messages().size(), 3);
        archive.native(QStringLiteral("UPDATE opzioni SET SmtpHost = ''"));
        QCOMPARE(run({archive.path(), "--to", "si@esempio.it"}, &output), 2);
        QVERIFY(output.contains(QStringLiteral("Host SMTP")));
    }
};

QTEST_GUILESS_MAIN(TestSmtp)
#include "tst_smtp.moc"
