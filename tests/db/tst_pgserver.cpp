// What only an archive on a server has: its address, a server that goes away during work, the
// read-only connection of the report runner and the copy of an archive file onto it.

#include "db/core/archive.h"
#include "db/postgres/pgconnection.h"
#include "schema/archivecreator.h"
#include "testsupport.h"

#include <QProcess>
#include <QTest>

class TestPgServer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(FreshArchive::onServer(), "runs with CALVETRA_TEST_ENGINE=postgresql only");
    }

    void serverAddressesAreToldFromFiles()
    {
        for (const char *server :
             {"postgresql://calvetra@server:5432/ufficio", "postgres://server/ufficio",
              "host=server dbname=ufficio", " dbname = ufficio"})
            QVERIFY2(db::isServerLocation(QString::fromLatin1(server)), server);
        for (const char *file :
             {"archivio.sqlite", "/home/ufficio/archivio.sqlite", "C:\\Dati\\a=b.sqlite",
              "\\\\server\\condivisa\\archivio.sqlite", "archivio=2024.sqlite", ""})
            QVERIFY2(!db::isServerLocation(QString::fromLatin1(file)), file);
    }

    void unreachableServerIsNamedWithoutItsPassword()
    {
        const auto opened = db::openArchive(
            QStringLiteral("postgresql://calvetra:segreta@127.0.0.1:1/ufficio?connect_timeout=2"));
        QVERIFY(!opened.ok());
        QVERIFY2(opened.message().startsWith(u"Impossibile collegarsi all'archivio sul server"),
                 qPrintable(opened.message()));
        QVERIFY(!opened.message().contains(u"segreta"));
    }

    // The tests' server wants a password from this user only (scripts/pg-test-server.sh).
    void passwordIsAskedOnlyWhenTheServerWantsOne()
    {
        FreshArchive archive;
        const QString address =
            QString(archive.path())
                .replace(QStringLiteral("://postgres@"), QStringLiteral("://calvetra_password@"));
        qputenv("PGPASSFILE", "/nonexistent");
        QStringList asked;
        db::setPasswordPrompt([&](const QString &server) {
            asked.append(server);
            return std::optional<QString>(QStringLiteral("segreta"));
        });
        QVERIFY(db::openArchive(archive.path()).ok());
        QVERIFY(asked.isEmpty());
        const auto opened = db::openArchive(address);
        QVERIFY2(opened.ok(), qPrintable(opened.message()));
        QCOMPARE(asked.size(), 1);
        db::setPasswordPrompt([](const QString &) { return std::optional<QString>(); });
        const auto refused = db::openArchive(address);
        QVERIFY(!refused.ok());
        QVERIFY2(refused.message().contains(u"password non indicata"),
                 qPrintable(refused.message()));
        db::setPasswordPrompt({});
        QVERIFY(!db::openArchive(address).ok()); // a tool, where nobody can be asked
    }

    void databaseWithoutAnArchiveIsRefusedAndInitNeedsAnEmptyOne()
    {
        FreshArchive archive;
        const QString server = archive.path().section(u'/', 0, -2);
        const auto plain = db::openArchive(server + QStringLiteral("/postgres"));
        QVERIFY(!plain.ok());
        QVERIFY(plain.message().contains(u"calvetra-sql --init"));
        const db::Status again = schema::createArchive(archive.path());
        QVERIFY(!again.ok());
        QVERIFY2(again.message().contains(u"non è vuoto"), qPrintable(again.message()));
    }

    // The server ends the session: the statement fails with a message naming the server, the
    // next one reconnects; a transaction cut off is never half saved.
    void serverGoneIsReportedAndTheNextOperationReconnects()
    {
        FreshArchive archive;
        db::Connection &c = archive.connection();
        auto killer = db::openArchive(archive.path());
        QVERIFY(killer.ok());
        const auto kill = [&] {
            const qlonglong pid = c.runNative(QStringLiteral("SELECT pg_backend_pid()"))
                                      .value()
                                      .rows[0][0]
                                      .toLongLong();
            QVERIFY((*killer)
                        ->runNative(
                            QStringLiteral("SELECT pg_terminate_backend(CAST(? AS INTEGER), 5000)"),
                            {pid})
                        .ok());
        };
        kill();
        const auto lost = c.run(u"select count(*) from Titoli");
        QVERIFY(!lost.ok());
        QVERIFY2(lost.message().contains(c.location()), qPrintable(lost.message()));
        QVERIFY(c.run(u"select count(*) from Titoli").ok());

        QVERIFY(c.begin().ok());
        QVERIFY(c.run(u"insert into Titoli (Descrizione) values ('prima')").ok());
        kill();
        QVERIFY(!c.run(u"insert into Titoli (Descrizione) values ('seconda')").ok());
        QVERIFY(!c.run(u"insert into Titoli (Descrizione) values ('terza')").ok());
        QVERIFY(!c.commit().ok());
        QCOMPARE(c.run(u"select count(*) from Titoli").value().rows[0][0].toLongLong(), 0);
    }

    // An export reads contact after contact: all of them as they were when it began, while other
    // workstations go on saving.
    void aReadingTransactionSeesOneMoment()
    {
        FreshArchive archive;
        db::Connection &c = archive.connection();
        auto other = db::openArchive(archive.path());
        QVERIFY(other.ok());
        archive.run(QStringLiteral("insert into Titoli (Descrizione) values ('Dott.')"));
        const auto count = [&] {
            return c.run(u"select count(*) from Titoli")->rows[0][0].toLongLong();
        };
        {
            db::Transaction reading(c, db::Transaction::Kind::Reading);
            QVERIFY(reading.started().ok());
            QCOMPARE(count(), 1);
            QVERIFY((*other)->run(u"insert into Titoli (Descrizione) values ('Avv.')").ok());
            QCOMPARE(count(), 1);
            QVERIFY(
                !c.run(u"insert into Titoli (Descrizione) values ('Ing.')").ok()); // it only reads
        }
        QCOMPARE(count(), 2);
    }

    // A long list comes row by row: the same columns and values as a whole read, and a statement
    // that fails after some rows leaves the connection ready for the next one.
    void streamedRowsAreThoseOfAWholeRead()
    {
        FreshArchive archive;
        db::Connection &c = archive.connection();
        for (int i = 1; i <= 5; ++i)
            archive.native(QStringLiteral("insert into Pagamenti (Contatto_ID, Data, Descrizione, "
                                          "Importo) values (?, ?, ?, ?)"),
                           {i, QDateTime(QDate(2026, 1, i), QTime(9, 30)),
                            QStringLiteral("Rata %1").arg(i), 10.25 * i});
        struct Gather final : db::RowReceiver
        {
            QList<db::Column> named;
            QList<QVariantList> rows;
            void columns(const QList<db::Column> &c) override { named = c; }
            void row(const QVariantList &values) override { rows.append(values); }
        };
        const QString sql = QStringLiteral(
            "select *, Importo * 2 AS Doppio from Pagamenti where Importo > ? order by Id");
        Gather streamed;
        QVERIFY(c.stream(sql, {12.0}, streamed).ok());
        const db::RowSet whole = *c.run(sql, {12.0});
        QCOMPARE(streamed.rows, whole.rows);
        QCOMPARE(streamed.rows.size(), 4);
        QCOMPARE(streamed.named.size(), whole.columns.size());
        for (qsizetype i = 0; i < whole.columns.size(); ++i) {
            QCOMPARE(streamed.named[i].name, whole.columns[i].name);
            QCOMPARE(streamed.named[i].kind, whole.columns[i].kind);
            QCOMPARE(streamed.named[i].origin, whole.columns[i].origin);
        }

        Gather broken;
        const db::Status failed =
            c.stream(u"select 1 / (Contatto_ID - 3) from Pagamenti order by Id", {}, broken);
        QVERIFY(!failed.ok());
        QVERIFY2(failed.message().contains(u"division by zero"), qPrintable(failed.message()));
        QCOMPARE(c.run(u"select count(*) from Pagamenti")->rows[0][0].toLongLong(), 5);
    }

    void reportRunnerConnectionOnlyReads()
    {
        FreshArchive archive;
        auto reading = db::openArchiveToRead(archive.path());
        QVERIFY(reading.ok());
        QVERIFY((*reading)->run(u"select count(*) from Contatti").ok());
        for (const char *sql :
             {"delete from Contatti", "select setval('contatti_id_seq', 5)",
              "select 1; delete from Contatti", "SET default_transaction_read_only = off"})
            QVERIFY2(!(*reading)->runNative(QString::fromLatin1(sql)).ok(), sql);
    }

    // A file archive copied onto an empty database: the same rows, and the next key after them.
    void copyOfAnArchiveFileKeepsRowsKeysAndCounters()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("ufficio.sqlite"));
        QVERIFY(schema::createArchive(file).ok());
        {
            auto source = db::openArchive(file);
            QVERIFY(source.ok());
            QVERIFY(
                (*source)
                    ->runNative(
                        QStringLiteral("insert into Contatti (ID, Cognome, Annullato, DataNascita) "
                                       "values (?, ?, ?, ?)"),
                        {500, "D'Amico", true, QStringLiteral("1960-12-15 00:00:00")})
                    .ok());
            QVERIFY((*source)
                        ->runNative(QStringLiteral(
                            "insert into Pagamenti (Contatto_ID, Importo) values (500, 12.34)"))
                        .ok());
        }
        FreshArchive existing; // to learn the server's address
        const QString server = existing.path().section(u'/', 0, -2);
        const QString target =
            server + QStringLiteral("/calvetra_copia_%1").arg(QCoreApplication::applicationPid());
        QProcess psql;
        const auto maintenance = [&](const QString &sql) {
            psql.start(QStringLiteral("psql"),
                       {QStringLiteral("-qX"), server + QStringLiteral("/postgres"),
                        QStringLiteral("-c"), sql});
            QVERIFY(psql.waitForFinished(60000));
            QCOMPARE(psql.exitCode(), 0);
        };
        maintenance(QStringLiteral("DROP DATABASE IF EXISTS calvetra_copia_%1")
                        .arg(QCoreApplication::applicationPid()));
        maintenance(QStringLiteral("CREATE DATABASE calvetra_copia_%1")
                        .arg(QCoreApplication::applicationPid()));
        QProcess tool;
        tool.start(QStringLiteral(CALVETRA_BIN_DIR "/calvetra-sql"),
                   {QStringLiteral("--copy"), file, target});
        QVERIFY(tool.waitForFinished(120000));
        QVERIFY2(tool.exitCode() == 0, tool.readAllStandardError().constData());
        {
            auto copied = db::openArchive(target);
            QVERIFY2(copied.ok(), qPrintable(copied.message()));
            db::Connection &c = **copied;
            const db::RowSet contact =
                c.run(u"select Cognome, Annullato, DataNascita from Contatti where ID = 500")
                    .value();
            QCOMPARE(contact.rows.size(), 1);
            QCOMPARE(contact.rows[0][0].toString(), QStringLiteral("D'Amico"));
            QCOMPARE(contact.rows[0][1].toBool(), true);
            QCOMPARE(contact.rows[0][2].toDateTime().date(), QDate(1960, 12, 15));
            QCOMPARE(c.run(u"select Importo from Pagamenti").value().rows[0][0].toDouble(), 12.34);
            QVERIFY(c.run(u"insert into Contatti (Cognome) values ('Nuovo')").ok());
            QCOMPARE(c.run(u"SELECT @@IDENTITY").value().rows[0][0].toLongLong(), 501);
            QVERIFY(c.run(u"select count(*) from Comuni").value().rows[0][0].toLongLong() > 7000);
        }
        // A second copy onto the same database is refused: it is no longer empty.
        tool.start(QStringLiteral(CALVETRA_BIN_DIR "/calvetra-sql"),
                   {QStringLiteral("--copy"), file, target});
        QVERIFY(tool.waitForFinished(120000));
        QCOMPARE(tool.exitCode(), 1);
        QVERIFY(tool.readAllStandardError().contains("non è vuoto"));
        maintenance(QStringLiteral("DROP DATABASE calvetra_copia_%1 WITH (FORCE)")
                        .arg(QCoreApplication::applicationPid()));
    }
};

QTEST_GUILESS_MAIN(TestPgServer)
#include "tst_pgserver.moc"
