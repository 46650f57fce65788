// The options window on an archive of its own, driven through its controls as the user drives
// it, and what the rest of the program reads after it.

#include "common/officeca.h"
#include "dav/davtestserver.h"
#include "dav/syncstore.h"
#include "options/adminpassword.h"
#include "options/optionsstore.h"
#include "options/windows/frmopzioni.h"
#include "options/windows/logopage.h"
#include "session/datamodule.h"
#include "session/reporthandoff.h"
#include "testsupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

namespace {

const QString kEveryColumn = QStringLiteral(
    "SELECT Id, PasswordAmministratore, StampanteDefault, EtichettePiccole, TipoEsportazione, "
    "EstensioneEsportazione, AzioneImportazioneVCard, SmtpHost, SmtpMittenteEmail, SmtpPorta, "
    "SmtpUserName, SmtpPassword, SmtpAutenticazioneServer, SmtpCriptato, SmtpCriptaggioTipo "
    "FROM opzioni");

// A key made once: each one takes a good part of a second.
const QString &storedKey()
{
    static const QString key = *derivePasswordKey(QStringLiteral("segreta"));
    return key;
}

struct Office
{
    FreshArchive archive;
    ScriptedDialogs dialogs;
    Tform_DB module;
    OptionsStore options{module.shared()};
    TfrmOpzioni window{options};
    QStringList opened; // the files "Modifica il Logo" gave the picture editor
    bool editorThere = true;

    explicit Office(const std::function<void(FreshArchive &)> &prepare = {})
    {
        if (prepare)
            prepare(archive);
        if (!module.Connessione().open(archive.path()) || !module.reopenSharedDataSets())
            qFatal("cannot open the archive");
        window.logoPage().setFileOpener([this](const QString &path) {
            opened.append(path);
            return editorThere;
        });
        window.apri();
    }

    template <typename T = QWidget> T *in(const QString &name)
    {
        return drive::in<T>(&window, name);
    }
    void type(const QString &name, const QString &text) { drive::type(&window, name, text); }
    // A pick in a list, as a click on one of its items makes it.
    void pick(const QString &name, int index)
    {
        auto *box = in<QComboBox>(name);
        box->setCurrentIndex(index);
        Q_EMIT box->activated(index);
    }
    void leave() { in<QToolButton>(QStringLiteral("spdIndietro"))->click(); }
    void reopen()
    {
        leave();
        QVERIFY(!window.isVisible());
        window.apri();
    }
    QVariant option(const QString &column)
    {
        return archive.native(QStringLiteral("SELECT %1 FROM opzioni").arg(column))
            .value(0, column);
    }
    QStringList everyColumn()
    {
        QStringList values;
        for (const QString &sql :
             {kEveryColumn, QStringLiteral("SELECT Logo, RagSoc FROM ditta")}) {
            // With its type, so that a null, an empty text and a zero stay apart.
            for (const QVariantList &row : archive.native(sql).rows)
                for (const QVariant &value : row)
                    values << (value.isNull()
                                   ? QStringLiteral("NULL")
                                   : QString::fromLatin1(value.typeName()) + u':' +
                                         QString::fromLatin1(value.toByteArray().toHex()));
        }
        return values;
    }
};

QString pictureFile(const QTemporaryDir &dir, const QString &name, QSize size, const char *format)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    const QString path = dir.filePath(name);
    image.save(path, format);
    return path;
}

QSize storedLogoSize(FreshArchive &archive)
{
    return QImage::fromData(archive.native(QStringLiteral("SELECT Logo FROM ditta"))
                                .value(0, u"Logo")
                                .toByteArray())
        .size();
}

} // namespace

class TestOptionsWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void openingAndLeavingChangesNothing_data()
    {
        QTest::addColumn<QString>("update");
        QTest::newRow("new archive") << QString();
        QTest::newRow("type 4, TLS")
            << "UPDATE opzioni SET SmtpCriptato = true, SmtpCriptaggioTipo = 4";
        QTest::newRow("STARTTLS")
            << "UPDATE opzioni SET SmtpCriptato = true, SmtpCriptaggioTipo = 5";
        QTest::newRow("nulls everywhere")
            << "UPDATE opzioni SET SmtpCriptaggioTipo = NULL, AzioneImportazioneVCard = NULL, "
               "TipoEsportazione = NULL, EstensioneEsportazione = NULL, SmtpPorta = NULL, "
               "PasswordAmministratore = NULL";
        QTest::newRow("values outside the lists")
            << "UPDATE opzioni SET AzioneImportazioneVCard = 7, TipoEsportazione = 99, "
               "EstensioneEsportazione = 'xls', SmtpCriptaggioTipo = -1, SmtpPorta = 0";
        QTest::newRow("stored key and secrets")
            << "UPDATE opzioni SET SmtpAutenticazioneServer = true, SmtpUserName = 'mario', "
               "SmtpPassword = 'p4ss', PasswordAmministratore = '" +
                   storedKey() + "'";
    }
    void openingAndLeavingChangesNothing()
    {
        QFETCH(QString, update);
        Office o([&](FreshArchive &a) {
            if (!update.isEmpty())
                a.native(update);
            a.native(QStringLiteral("UPDATE ditta SET RagSoc = 'Studio', Logo = ?"),
                     {QByteArray("BM non proprio un'immagine")});
        });
        const QStringList before = o.everyColumn();
        QVERIFY(o.window.isVisible());
        QCOMPARE(o.in<QTabWidget>(QStringLiteral("PageControl1"))->currentIndex(), 0);
        o.in<QTabWidget>(QStringLiteral("PageControl1"))->setCurrentIndex(2);
        o.reopen();
        // Reopened on the first tab.
        QCOMPARE(o.in<QTabWidget>(QStringLiteral("PageControl1"))->currentIndex(), 0);
        o.leave();
        QVERIFY(!o.window.isVisible());
        QCOMPARE(o.dialogs.messages, QStringList());
        QCOMPARE(o.everyColumn(), before);
    }

    void securityChoicesAreStoredAndShownAgain()
    {
        Office o([](FreshArchive &a) {
            a.native(QStringLiteral("UPDATE opzioni SET SmtpCriptato = false, SmtpCriptaggioTipo = "
                                    "NULL, SmtpPorta = NULL"));
        });
        const QString security = QStringLiteral("cmbSmtpCriptaggioTipo");
        QCOMPARE(o.in<QComboBox>(security)->currentText(), QStringLiteral("Nessuna"));
        o.pick(security, 1);
        QCOMPARE(o.in<QLineEdit>(QStringLiteral("DBEdit30"))->text(), QStringLiteral("465"));
        o.reopen();
        QCOMPARE(o.option(QStringLiteral("SmtpCriptato")).toLongLong(), 1);
        QCOMPARE(o.option(QStringLiteral("SmtpCriptaggioTipo")).toLongLong(), 3);
        QCOMPARE(o.option(QStringLiteral("SmtpPorta")).toLongLong(), 465);
        QCOMPARE(o.in<QComboBox>(security)->currentText(), QStringLiteral("SSL/TLS (porta 465)"));

        o.pick(security, 2);
        QCOMPARE(o.in<QLineEdit>(QStringLiteral("DBEdit30"))->text(), QStringLiteral("587"));
        o.reopen();
        QCOMPARE(o.option(QStringLiteral("SmtpCriptaggioTipo")).toLongLong(), 5);
        QCOMPARE(o.in<QComboBox>(security)->currentText(), QStringLiteral("STARTTLS (porta 587)"));

        // A port of the office's own stays; "Nessuna" keeps the type, which means nothing then.
        o.type(QStringLiteral("DBEdit30"), QStringLiteral("2525"));
        o.pick(security, 1);
        o.pick(security, 0);
        o.reopen();
        QCOMPARE(o.option(QStringLiteral("SmtpCriptato")).toLongLong(), 0);
        QCOMPARE(o.option(QStringLiteral("SmtpCriptaggioTipo")).toLongLong(), 5);
        QCOMPARE(o.option(QStringLiteral("SmtpPorta")).toLongLong(), 2525);
    }

    // What the port box shows is the port the e-mail goes to: 25 stored with SSL/TLS is 465,
    // nothing stored is the choice's usual port. Shown, not written.
    void thePortShownIsThePortUsed()
    {
        Office o([](FreshArchive &a) {
            a.native(QStringLiteral("UPDATE opzioni SET SmtpCriptato = true, SmtpCriptaggioTipo = "
                                    "3, SmtpPorta = 25"));
        });
        QCOMPARE(o.in<QLineEdit>(QStringLiteral("DBEdit30"))->text(), QStringLiteral("465"));
        o.reopen();
        QCOMPARE(o.option(QStringLiteral("SmtpPorta")).toLongLong(), 25);
        Office none([](FreshArchive &a) {
            a.native(QStringLiteral("UPDATE opzioni SET SmtpCriptato = true, SmtpCriptaggioTipo = "
                                    "5, SmtpPorta = NULL"));
        });
        QCOMPARE(none.in<QLineEdit>(QStringLiteral("DBEdit30"))->text(), QStringLiteral("587"));
    }

    // A password that would travel unprotected is said so before it is stored; "No" (the
    // default) keeps the window open on the choice of protection.
    void aPasswordInClearIsWarnedOf()
    {
        Office o([](FreshArchive &a) {
            a.native(QStringLiteral("UPDATE opzioni SET SmtpCriptato = false, "
                                    "SmtpAutenticazioneServer = true, SmtpUserName = 'u', "
                                    "SmtpPassword = 'p'"));
        });
        o.type(QStringLiteral("DBEdit24"), QStringLiteral("posta.esempio.it"));
        o.leave();
        QVERIFY(o.window.isVisible());
        QVERIFY2(o.dialogs.messages.value(0).contains(QStringLiteral("in chiaro")),
                 qPrintable(o.dialogs.messages.value(0)));
        QCOMPARE(o.dialogs.preselected.value(0), Dialogs::Answer::No);
        QVERIFY(o.option(QStringLiteral("SmtpHost")).toString().isEmpty());
        o.dialogs.answers = {true};
        o.leave();
        QVERIFY(!o.window.isVisible());
        QCOMPARE(o.option(QStringLiteral("SmtpHost")).toString(),
                 QStringLiteral("posta.esempio.it"));
    }

    // The office's certificate authority: a file that is not one is refused and changes
    // nothing; one that is is stored at the save, shown again, and taken away with "Togli".
    void theOfficeAuthorityIsChosenAndTakenAway()
    {
        Office o;
        QTemporaryDir dir;
        const auto file = [&](const QString &name, const QByteArray &bytes) {
            QFile f(dir.filePath(name));
            if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
                qFatal("cannot write %s", qPrintable(name));
            return f.fileName();
        };
        QByteArray der(64, '\x01');
        der[0] = 0x30;
        const QByteArray pem =
            "-----BEGIN CERTIFICATE-----\n" + der.toBase64() + "\n-----END CERTIFICATE-----\n";
        const auto state = [&] { return o.in<QLabel>(QStringLiteral("lblCertificatoCA"))->text(); };
        QVERIFY(state().startsWith(QStringLiteral("Nessuna")));

        o.dialogs.files = {
            file(QStringLiteral("chiave.pem"), pem + "-----BEGIN PRIVATE KEY-----\nAAAA\n")};
        o.in<QPushButton>(QStringLiteral("btnCertificatoCA"))->click();
        QVERIFY2(o.dialogs.messages.value(0).contains(QStringLiteral("chiave privata")),
                 qPrintable(o.dialogs.messages.value(0)));
        QVERIFY(!o.window.hasUnsavedChanges());

        o.dialogs.files = {file(QStringLiteral("ufficio.pem"), pem)};
        o.in<QPushButton>(QStringLiteral("btnCertificatoCA"))->click();
        QVERIFY(state().startsWith(QStringLiteral("1 certificato")));
        QVERIFY(o.window.hasUnsavedChanges());
        QVERIFY(readOfficeCa(o.archive.connection())->isEmpty()); // not before the save
        o.reopen();
        QCOMPARE(*readOfficeCa(o.archive.connection()), pem);
        QVERIFY(state().startsWith(QStringLiteral("1 certificato")));

        o.in<QPushButton>(QStringLiteral("btnTogliCertificatoCA"))->click();
        o.reopen();
        QVERIFY(readOfficeCa(o.archive.connection())->isEmpty());
        QVERIFY(state().startsWith(QStringLiteral("Nessuna")));
    }

    // The phones' server: "Prova" says what it finds with what is typed, off the window's
    // thread, and changes nothing; the settings are saved with the others, the password kept
    // as the e-mail one is.
    void thePhonesServerIsTriedAndKept()
    {
        DavTestServer server;
        Office o;
        o.in<QTabWidget>(QStringLiteral("PageControl1"))->setCurrentIndex(3);
        QSignalSpy tested(&o.window, &TfrmOpzioni::syncTested);
        o.type(QStringLiteral("edtDavServer"), server.url());
        o.type(QStringLiteral("edtDavUtente"), QStringLiteral("secondo"));
        o.type(QStringLiteral("edtDavPassword"), QStringLiteral("sbagliata"));
        o.in<QPushButton>(QStringLiteral("btnDavProva"))->click();
        QVERIFY(tested.wait(20000));
        QVERIFY2(tested.last().first().toString().contains(QStringLiteral("non accetta")),
                 qPrintable(tested.last().first().toString()));
        o.type(QStringLiteral("edtDavPassword"), QStringLiteral("altra"));
        o.in<QPushButton>(QStringLiteral("btnDavProva"))->click();
        QVERIFY(tested.wait(20000));
        QVERIFY2(tested.last().first().toString().contains(QStringLiteral("sarà creato")),
                 qPrintable(tested.last().first().toString()));
        QVERIFY(o.window.hasUnsavedChanges());
        o.reopen();
        const db::Result<dav::StoredSettings> stored =
            dav::readStoredSettings(o.archive.connection());
        QCOMPARE(stored->server, server.url());
        QCOMPARE(stored->user, QStringLiteral("secondo"));
        QCOMPARE(stored->password, QStringLiteral("altra"));
        QVERIFY(!o.window.hasUnsavedChanges());
        // Shown again; "Prova" uses the stored password, which the box never shows.
        QCOMPARE(o.in<QLineEdit>(QStringLiteral("edtDavServer"))->text(), server.url());
        QVERIFY(!o.in<QLineEdit>(QStringLiteral("edtDavPassword"))->text().contains(u"altra"));
        o.in<QPushButton>(QStringLiteral("btnDavProva"))->click();
        QVERIFY(tested.wait(20000));
        QVERIFY2(tested.last().first().toString().contains(QStringLiteral("sarà creato")),
                 qPrintable(tested.last().first().toString()));
    }

    void listsWriteOnlyWhatTheUserPicked()
    {
        Office o([](FreshArchive &a) {
            a.native(QStringLiteral("UPDATE opzioni SET AzioneImportazioneVCard = 7, "
                                    "SmtpCriptato = true, SmtpCriptaggioTipo = 4"));
        });
        QCOMPARE(o.in<QComboBox>(QStringLiteral("cmbAzioneImportazioneVCard"))->currentIndex(), -1);
        // Picking what is shown already keeps the older value that means the same.
        o.pick(QStringLiteral("cmbSmtpCriptaggioTipo"), 1);
        o.pick(QStringLiteral("cmbAzioneImportazioneVCard"), 2);
        o.reopen();
        QCOMPARE(o.option(QStringLiteral("SmtpCriptaggioTipo")).toLongLong(), 4);
        QCOMPARE(o.option(QStringLiteral("AzioneImportazioneVCard")).toLongLong(), 2);
        QCOMPARE(o.in<QComboBox>(QStringLiteral("cmbAzioneImportazioneVCard"))->currentText(),
                 QStringLiteral("Aggiorna automaticamente"));
    }

    void exportFormatIsChosenAndCleared()
    {
        Office o;
        auto *formats = o.in<QComboBox>(QStringLiteral("DBLookupComboBox18"));
        QCOMPARE(formats->currentText(), QStringLiteral("Documento PDF"));
        o.pick(QStringLiteral("DBLookupComboBox18"),
               formats->findText(QStringLiteral("Pagina web (HTML)")));
        o.reopen();
        QCOMPARE(o.option(QStringLiteral("TipoEsportazione")).toLongLong(), 3);
        QCOMPARE(o.option(QStringLiteral("EstensioneEsportazione")).toString(),
                 QStringLiteral("html"));

        formats->setFocus();
        QTest::keyClick(formats, Qt::Key_Backspace);
        QCOMPARE(formats->currentIndex(), -1);
        o.reopen();
        QVERIFY(o.option(QStringLiteral("TipoEsportazione")).isNull());
        QVERIFY(o.option(QStringLiteral("EstensioneEsportazione")).isNull());
        QCOMPARE(formats->currentIndex(), -1);
    }

    void authenticationNeedsBothCredentials()
    {
        Office o;
        auto *tabs = o.in<QTabWidget>(QStringLiteral("PageControl1"));
        // Off: empty credentials are fine.
        o.leave();
        QVERIFY(!o.window.isVisible());
        o.window.apri();

        o.in<QCheckBox>(QStringLiteral("DBCheckBox17"))->click();
        o.leave();
        QVERIFY(o.window.isVisible());
        QCOMPARE(tabs->currentIndex(), 2);
        QCOMPARE(o.dialogs.messages.value(0),
                 QStringLiteral("Messaggio di errore: Attenzione inserire l'Username di "
                                "autenticazione del Server !"));
        o.type(QStringLiteral("DBEdit29"), QStringLiteral("mario"));
        o.leave();
        QVERIFY(o.window.isVisible());
        QCOMPARE(o.dialogs.messages.value(1),
                 QStringLiteral("Messaggio di errore: Attenzione inserire la password di "
                                "autenticazione del Server !"));
        QVERIFY(!o.option(QStringLiteral("SmtpAutenticazioneServer")).toBool());
        o.type(QStringLiteral("DBEdit27"), QStringLiteral("s3gr'eta"));
        // Without protection the password travels in clear: stored once the user says so.
        o.dialogs.answers = {true};
        o.leave();
        QVERIFY(!o.window.isVisible());
        QVERIFY(o.dialogs.messages.value(2).contains(QStringLiteral("in chiaro")));
        QCOMPARE(o.option(QStringLiteral("SmtpUserName")).toString(), QStringLiteral("mario"));
        QCOMPARE(o.option(QStringLiteral("SmtpPassword")).toString(), QStringLiteral("s3gr'eta"));

        // Shown again, the password is never in the field.
        o.window.apri();
        auto *password = o.in<QLineEdit>(QStringLiteral("DBEdit27"));
        QCOMPARE(password->echoMode(), QLineEdit::Password);
        QVERIFY(!password->text().isEmpty());
        QVERIFY(!password->text().contains(QStringLiteral("s3gr")));
        // Emptied, it stops the way out again.
        password->setFocus();
        QTest::keyClick(password, Qt::Key_Backspace);
        o.leave();
        QVERIFY(o.window.isVisible());
        QCOMPARE(o.option(QStringLiteral("SmtpPassword")).toString(), QStringLiteral("s3gr'eta"));
    }

    void portMustBeANumberOfAPort()
    {
        Office o;
        o.type(QStringLiteral("DBEdit30"), QStringLiteral("99999"));
        o.leave();
        QVERIFY(o.window.isVisible());
        QVERIFY(o.dialogs.messages.value(0).contains(QStringLiteral("porta")));
        QCOMPARE(o.option(QStringLiteral("SmtpPorta")).toLongLong(), 25);
        o.type(QStringLiteral("DBEdit30"), QString());
        o.leave();
        QVERIFY(!o.window.isVisible());
        QVERIFY(o.option(QStringLiteral("SmtpPorta")).isNull());
    }

    void administratorPasswordIsStoredAsAKey()
    {
        Office o;
        auto *field = o.in<QLineEdit>(QStringLiteral("DBEdit2"));
        QCOMPARE(field->echoMode(), QLineEdit::Password);
        QCOMPARE(o.in<QLineEdit>(QStringLiteral("DBEdit2Ripeti"))->echoMode(), QLineEdit::Password);
        // Typed differently the second time: refused, nothing stored, the window stays.
        o.type(QStringLiteral("DBEdit2"), QStringLiteral("l'ufficio"));
        o.type(QStringLiteral("DBEdit2Ripeti"), QStringLiteral("l'uffico"));
        o.leave();
        QVERIFY(o.window.isVisible());
        QVERIFY2(o.dialogs.messages.value(0).contains(QStringLiteral("non sono uguali")),
                 qPrintable(o.dialogs.messages.value(0)));
        QVERIFY(o.option(QStringLiteral("PasswordAmministratore")).toString().isEmpty());
        o.type(QStringLiteral("DBEdit2"), QStringLiteral("l'ufficio"));
        o.type(QStringLiteral("DBEdit2Ripeti"), QStringLiteral("l'ufficio"));
        o.reopen();
        const QString stored = o.option(QStringLiteral("PasswordAmministratore")).toString();
        QVERIFY(!stored.contains(QStringLiteral("ufficio")));
        // Typed here as the start-up prompt reads it.
        QVERIFY(passwordMatches(stored, QStringLiteral("l\u00B4ufficio")));
        QVERIFY(!field->text().isEmpty());

        // A character typed after the placeholder is the whole new password.
        field->setFocus();
        field->end(false);
        QTest::keyClicks(field, QStringLiteral("n"));
        QCOMPARE(field->text(), QStringLiteral("n"));
        o.type(QStringLiteral("DBEdit2Ripeti"), QStringLiteral("n"));
        o.reopen();
        QVERIFY(passwordMatches(o.option(QStringLiteral("PasswordAmministratore")).toString(),
                                QStringLiteral("n")));

        // Emptied, there is no password any more.
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Backspace);
        o.reopen();
        QVERIFY(o.option(QStringLiteral("PasswordAmministratore")).isNull());
        QVERIFY(field->text().isEmpty());
    }

    void clearPasswordOfBeforeBecomesAKey()
    {
        Office o([](FreshArchive &a) {
            a.native(QStringLiteral("UPDATE opzioni SET PasswordAmministratore = 'segreta'"));
        });
        o.leave();
        const QString stored = o.option(QStringLiteral("PasswordAmministratore")).toString();
        QVERIFY(!isClearPassword(stored));
        QVERIFY(passwordMatches(stored, QStringLiteral("segreta")));
    }

    void logoIsLoadedClearedAndKept()
    {
        Office o;
        QTemporaryDir dir;
        // Nothing to save: no dialog.
        o.dialogs.files = {dir.filePath(QStringLiteral("mai.png"))};
        o.in<QPushButton>(QStringLiteral("Button8"))->click();
        QCOMPARE(o.dialogs.files.size(), 1);
        o.dialogs.files.clear();

        o.dialogs.files = {pictureFile(dir, QStringLiteral("LOGO.JPEG"), QSize(30, 10), "JPEG")};
        o.in<QPushButton>(QStringLiteral("Button6"))->click();
        QVERIFY(o.dialogs.messages.isEmpty());
        // Nothing is stored before the window is left.
        QVERIFY(
            o.archive.native(QStringLiteral("SELECT Logo FROM ditta")).value(0, u"Logo").isNull());
        o.reopen();
        const QByteArray logo = o.archive.native(QStringLiteral("SELECT Logo FROM ditta"))
                                    .value(0, u"Logo")
                                    .toByteArray();
        QVERIFY(logo.startsWith("BM"));
        QCOMPARE(storedLogoSize(o.archive), QSize(30, 10));

        // Another extension, or a picture that cannot be read, changes nothing.
        const QString gif = pictureFile(dir, QStringLiteral("logo.gif"), QSize(5, 5), "PNG");
        QFile broken(dir.filePath(QStringLiteral("rotto.png")));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("\x89PNG\r\n\x1a\n rotto");
        broken.close();
        o.dialogs.files = {gif, broken.fileName()};
        o.in<QPushButton>(QStringLiteral("Button6"))->click();
        o.in<QPushButton>(QStringLiteral("Button6"))->click();
        QCOMPARE(o.dialogs.messages.size(), 2);
        QVERIFY(o.dialogs.messages[0].contains(QStringLiteral("logo.gif")));
        QVERIFY(o.dialogs.messages[1].contains(QStringLiteral("rotto.png")));
        QCOMPARE(o.window.logoPage().logo(), logo);
        o.reopen();
        QCOMPARE(o.archive.native(QStringLiteral("SELECT Logo FROM ditta"))
                     .value(0, u"Logo")
                     .toByteArray(),
                 logo);

        // Saved as a picture in the format its name asks for (the formats: tst_optionslogic).
        o.dialogs.files = {dir.filePath(QStringLiteral("copia.Jpeg"))};
        o.in<QPushButton>(QStringLiteral("Button8"))->click();
        QFile copy(dir.filePath(QStringLiteral("copia.Jpeg")));
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.read(3), QByteArray("\xFF\xD8\xFF"));

        o.in<QPushButton>(QStringLiteral("Button9"))->click();
        o.reopen();
        QVERIFY(
            o.archive.native(QStringLiteral("SELECT Logo FROM ditta")).value(0, u"Logo").isNull());
    }

    void logoIsEditedInThePictureEditor()
    {
        Office o;
        QTemporaryDir dir;
        o.in<QPushButton>(QStringLiteral("Button1"))->click(); // no logo yet
        QCOMPARE(o.opened.size(), 0);
        QCOMPARE(o.dialogs.messages.size(), 1);
        QVERIFY(!o.in<QPushButton>(QStringLiteral("btnRicaricaLogo"))->isEnabled());

        o.dialogs.files = {pictureFile(dir, QStringLiteral("logo.png"), QSize(30, 10), "PNG")};
        o.in<QPushButton>(QStringLiteral("Button6"))->click();
        o.editorThere = false;
        o.in<QPushButton>(QStringLiteral("Button1"))->click();
        QCOMPARE(o.opened.size(), 1);
        QCOMPARE(QImage(o.opened[0]).size(), QSize(30, 10));
        QCOMPARE(o.dialogs.messages.size(), 2); // no editor: said, with the file's place
        QVERIFY(o.dialogs.messages[1].contains(QStringLiteral("Ricarica il logo")));

        // Edited elsewhere, read back.
        QImage edited(50, 20, QImage::Format_RGB32);
        edited.fill(Qt::yellow);
        QVERIFY(edited.save(o.opened[0], "PNG"));
        o.in<QPushButton>(QStringLiteral("btnRicaricaLogo"))->click();
        o.reopen();
        QCOMPARE(storedLogoSize(o.archive), QSize(50, 20));
    }

    void companyWithoutARowGetsOneWhenSomethingIsSaved()
    {
        Office o([](FreshArchive &a) { a.native(QStringLiteral("DELETE FROM ditta")); });
        o.reopen();
        QCOMPARE(o.archive.native(QStringLiteral("SELECT * FROM ditta")).rows.size(), 0);
        QCOMPARE(o.dialogs.messages, QStringList());
        o.type(QStringLiteral("edtRagSoc"), QStringLiteral("Studio Bianchi"));
        o.type(QStringLiteral("edtProvincia"), QStringLiteral("FORLI"));
        int saved = 0;
        connect(&o.window, &TfrmOpzioni::saved, this, [&] { ++saved; });
        o.leave();
        QCOMPARE(saved, 1);
        const db::RowSet company =
            o.archive.native(QStringLiteral("SELECT RagSoc, Provincia FROM ditta"));
        QCOMPARE(company.rows.size(), 1);
        QCOMPARE(company.value(0, u"RagSoc").toString(), QStringLiteral("Studio Bianchi"));
        QCOMPARE(company.value(0, u"Provincia").toString(), QStringLiteral("FO"));
        QCOMPARE(o.options.TableDitta.asString(u"RagSoc"), QStringLiteral("Studio Bianchi"));
    }

    void failedSaveKeepsTheWindowAndWritesNeitherRow()
    {
        Office o;
        o.archive.refuseWrites(QStringLiteral("update"), QStringLiteral("ditta"),
                               QStringLiteral("ditta bloccata"));
        o.type(QStringLiteral("DBEdit24"), QStringLiteral("smtp.esempio.it"));
        o.type(QStringLiteral("DBEdit27"), QStringLiteral("segretissima"));
        o.type(QStringLiteral("edtRagSoc"), QStringLiteral("Studio"));
        o.leave();
        QVERIFY(o.window.isVisible());
        QCOMPARE(o.dialogs.messages.size(), 1);
        QVERIFY(o.dialogs.messages[0].contains(QStringLiteral("ditta bloccata")));
        QVERIFY(!o.dialogs.messages[0].contains(QStringLiteral("segretissima")));
        QVERIFY(o.option(QStringLiteral("SmtpHost")).isNull());
        QVERIFY(o.options.TableOpzioni.isNull(u"SmtpHost"));
        QCOMPARE(o.in<QLineEdit>(QStringLiteral("DBEdit24"))->text(),
                 QStringLiteral("smtp.esempio.it"));

        o.archive.allowWrites();
        o.leave();
        QVERIFY(!o.window.isVisible());
        QCOMPARE(o.option(QStringLiteral("SmtpHost")).toString(),
                 QStringLiteral("smtp.esempio.it"));
        QCOMPARE(o.option(QStringLiteral("SmtpPassword")).toString(),
                 QStringLiteral("segretissima"));
    }

    void anotherWorkstationsChangesToOtherSettingsStay()
    {
        Office o;
        o.archive.native(QStringLiteral("UPDATE opzioni SET SmtpHost = 'altro.it'"));
        o.in<QCheckBox>(QStringLiteral("DBCheckBox14"))->click();
        o.leave();
        QVERIFY(!o.window.isVisible());
        QCOMPARE(o.option(QStringLiteral("SmtpHost")).toString(), QStringLiteral("altro.it"));
        QVERIFY(o.option(QStringLiteral("EtichettePiccole")).toBool());
    }

    void nextPrintReadsTheSavedSetting()
    {
        Office o;
        QTemporaryDir runner;
        o.in<QCheckBox>(QStringLiteral("DBCheckBox1"))->click();
        o.leave();
        QVERIFY(writePrintJob(o.module, OptionsStore::companyLabelsReport(),
                              *o.options.askPrinter(), runner.path())
                    .ok());
        QCOMPARE(o.archive.native(QStringLiteral("SELECT Setup FROM TempStampa"))
                     .value(0, u"Setup")
                     .toBool(),
                 false);
        // Saved by another workstation: read as well.
        o.archive.native(QStringLiteral("UPDATE opzioni SET StampanteDefault = false"));
        QVERIFY(writePrintJob(o.module, OptionsStore::companyLabelsReport(),
                              *o.options.askPrinter(), runner.path())
                    .ok());
        QCOMPARE(o.archive.native(QStringLiteral("SELECT Setup FROM TempStampa"))
                     .value(0, u"Setup")
                     .toBool(),
                 true);
    }
};

QTEST_MAIN(TestOptionsWindow)
#include "tst_optionswindow.moc"
