// The options window: the switches of the system rules (`SystemRules.h`) and the DNS server that
// the send window asks for mail exchangers. Its values live in Conf/Sistema.ini, section "Sistema".
//
// The window is created once with the main window and lives to the end; closing it only hides
// it. It knows nothing of the main window: the language comes from a function it asks each time
// it is shown, and the switches go out through switchesChanged().
#pragma once

#include "Language.h"
#include "SystemRules.h"

#include <QByteArray>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

// True for a dotted IPv4 address that can name a DNS server: four decimal parts 0-255 without
// leading zeros (which some resolvers read as octal), not 0.x.x.x, not multicast or above.
// Blanks around the text are allowed.
bool IsValidDnsServerAddress(const QString& text);

class TFconfig : public QWidget {
    Q_OBJECT
public:
    // The language of the moment, asked each time the window is shown.
    using LanguageSource = std::function<Language()>;

    // Reads Conf/Sistema.ini at once, so switches() holds the stored values right after
    // creation.
    explicit TFconfig(LanguageSource language = {}, QWidget* parent = nullptr);
    ~TFconfig() override;

    // The switches as the check boxes hold them.
    SystemSwitches switches() const;
    // The DNS server address typed in the window, or "" when the field is empty or does not
    // hold a valid IPv4 address.
    QString dnsServer() const;

    // Reads the stored values into the boxes and the DNS field (values missing from the file
    // keep what the boxes hold) and announces the switches.
    void loadOptions();
    // Writes the stored values (each switch and the DNS server); false (and the old file kept)
    // when the file cannot be written. A DNS text that is not a valid address is not stored: the
    // stored one stays.
    bool saveOptions();

    // The toolbar's "&Configuração" button: shows the window, not modally, in front.
    void showInFront();

    // The file the options live in.
    static QString optionsFilePath();

    // Sets every text in the language given; showing the window
    // does this with the language of the moment.
    void applyLanguage(Language language);

    // Components, named as the program's other windows and tests refer to them. The boxes of the
    // system rules are made from `kSystemRules`, each named there.
    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;
    QWidget* TabSheet2 = nullptr;
    QLabel* RxGradientCaption1 = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QLabel* Label1 = nullptr;
    QCheckBox* CBemiigualdesti = nullptr;
    QCheckBox* CBDomidifereEmail = nullptr;
    QCheckBox* CBEmiedestibranco = nullptr;
    QCheckBox* CBemirespparadifere = nullptr;
    QCheckBox* CBEmiembranco = nullptr;
    QCheckBox* CBassuntobranco = nullptr;
    QCheckBox* CBTama = nullptr;
    QCheckBox* CBSpammer = nullptr;
    QPushButton* Button1 = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* Eip = nullptr;
    QPushButton* Button2 = nullptr;

Q_SIGNALS:
    // The switches as the boxes hold them: after loading, after a click on any box and at each
    // close of the window.
    void switchesChanged(const SystemSwitches& switches);

public Q_SLOTS:
    // Both "&Ok" buttons: closes (hides) the window.
    void Button1Click();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildWindow();
    void boxClicked();
    // False, with a message and the DNS field focused, when the field holds text that is not a
    // valid address.
    bool checkDnsField();

    LanguageSource m_language;
    // The system rules' boxes, in the order of `kSystemRules`.
    std::array<QCheckBox*, kSystemRules.size()> m_ruleBoxes{};
    // The stored DNS text, kept when the field holds an invalid one at save time.
    QString m_storedDns;
    // True when the boxes or the DNS field changed since the last load or save.
    bool m_changed = false;
};
