/*
 * Runs the setup window for the system filter switches and the DNS server used for sending. At
 * creation it reads Conf\Sistema.ini, sets the boxes and the address, and emits switchesChanged.
 * Each box click emits again with the switches read from the boxes. Closing checks the DNS field,
 * writes the file and emits once more; destruction writes it only if something is still unsaved.
 * Box i always matches entry i of kSystemRules, which both reading and writing rely on.
 */
#include "UConfig.h"
#include "Language.h"

#include "GradientCaption.h"

#include "AppPaths.h"
#include "AtomicFile.h"
#include "OptionsFile.h"
#include "Prompter.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QVBoxLayout>

#include <array>
#include <utility>

using namespace OptionsFile;

bool IsValidDnsServerAddress(const QString& text) {
    const QStringList parts = text.trimmed().split(u'.');
    if (parts.size() != 4)
        return false;
    std::array<int, 4> octets{};
    for (int i = 0; i < 4; ++i) {
        const QString& part = parts[i];
        // Each part is one to three characters with no leading zero, so "01" fails while "0"
        // passes.
        if (part.isEmpty() || part.size() > 3 || (part.size() > 1 && part.startsWith(u'0')))
            return false;
        // Only the ten digits pass, so toInt always sees a plain decimal.
        for (QChar c : part) {
            if (c < u'0' || c > u'9')
                return false;
        }
        octets[i] = part.toInt();
        if (octets[i] > 255)
            return false;
    }
    // 0.x.x.x is "this network"; 224 and above are multicast, reserved and broadcast.
    return octets[0] != 0 && octets[0] < 224;
}

TFconfig::TFconfig(LanguageSource language, QWidget* parent)
    : QWidget(parent), m_language(std::move(language)) {
    setObjectName(QStringLiteral("Fconfig"));
    setWindowFlag(Qt::Window);
    buildWindow();
    // Portuguese texts at first; showEvent applies the language source's choice on each show.
    applyLanguage(Language::Portuguese);
    loadOptions();
}

// Writes without the DNS check; saveOptions then keeps the last stored address in place of an
// invalid one.
TFconfig::~TFconfig() {
    // Changes made while the window stayed open until the end are kept too; nobody is left to
    // be told of a failure here.
    if (m_changed)
        saveOptions();
}

void TFconfig::buildWindow() {
    auto* layout = new QVBoxLayout(this);

    RxGradientCaption1 = MakeGradientCaption(this);
    layout->addWidget(RxGradientCaption1);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    layout->addWidget(PageControl1, 1);

    // Page 1: the system filters.
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    auto* page1 = new QVBoxLayout(TabSheet1);
    GroupBox1 = new QGroupBox(TabSheet1);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    page1->addWidget(GroupBox1);
    auto* group1 = new QVBoxLayout(GroupBox1);
    Label1 = new QLabel(GroupBox1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    group1->addWidget(Label1);
    for (size_t i = 0; i < kSystemRules.size(); ++i) {
        auto* box = new QCheckBox(GroupBox1);
        box->setObjectName(QLatin1String(kSystemRules[i].box));
        // A box starts at the default of its SystemSwitches member, reached through the table's
        // member pointer, until loadOptions overrides it.
        box->setChecked(SystemSwitches{}.*kSystemRules[i].isOn);
        group1->addWidget(box);
        connect(box, &QCheckBox::clicked, this, &TFconfig::boxClicked);
        m_ruleBoxes[i] = box;
    }
    // The boxes under the names the program's other windows and tests know them by.
    const auto named = [this](const char* name) {
        return GroupBox1->findChild<QCheckBox*>(QLatin1String(name));
    };
    CBemiigualdesti = named("CBemiigualdesti");
    CBEmiembranco = named("CBEmiembranco");
    CBEmiedestibranco = named("CBEmiedestibranco");
    CBassuntobranco = named("CBassuntobranco");
    CBemirespparadifere = named("CBemirespparadifere");
    CBDomidifereEmail = named("CBDomidifereEmail");
    CBSpammer = named("CBSpammer");
    CBTama = named("CBTama");
    group1->addStretch(1);
    Button1 = new QPushButton(TabSheet1);
    Button1->setObjectName(QStringLiteral("Button1"));
    auto* page1Buttons = new QHBoxLayout;
    page1Buttons->addStretch(1);
    page1Buttons->addWidget(Button1);
    page1->addLayout(page1Buttons);
    connect(Button1, &QPushButton::clicked, this, &TFconfig::Button1Click);
    PageControl1->addTab(TabSheet1, QString());

    // Page 2: the DNS server for sending.
    TabSheet2 = new QWidget;
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    auto* page2 = new QVBoxLayout(TabSheet2);
    GroupBox2 = new QGroupBox(TabSheet2);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    page2->addWidget(GroupBox2);
    auto* group2 = new QVBoxLayout(GroupBox2);
    Label2 = new QLabel(GroupBox2);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setWordWrap(true);
    group2->addWidget(Label2);
    auto* dnsRow = new QHBoxLayout;
    Label3 = new QLabel(GroupBox2);
    Label3->setObjectName(QStringLiteral("Label3"));
    Eip = new QLineEdit(GroupBox2);
    Eip->setObjectName(QStringLiteral("Eip"));
    // Typing is limited to what an address is made of; the whole is checked at close.
    Eip->setMaxLength(15);
    Eip->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]{0,15}")), Eip));
    Label3->setBuddy(Eip);
    dnsRow->addWidget(Label3);
    dnsRow->addWidget(Eip, 1);
    group2->addLayout(dnsRow);
    group2->addStretch(1);
    // textEdited fires only for typing, not for setText, so loading the field does not mark it
    // changed.
    connect(Eip, &QLineEdit::textEdited, this, [this] { m_changed = true; });
    // Enter, Button1 and Button2 all just close; the check and the save happen in closeEvent.
    connect(Eip, &QLineEdit::returnPressed, this, &TFconfig::Button1Click);
    PageControl1->addTab(TabSheet2, QString());

    Button2 = new QPushButton(this);
    Button2->setObjectName(QStringLiteral("Button2"));
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(Button2);
    layout->addLayout(bottom);
    connect(Button2, &QPushButton::clicked, this, &TFconfig::Button1Click);

    PageControl1->setCurrentIndex(0);
    resize(560, 480);
}

void TFconfig::applyLanguage(Language language) {
    const Language l = language;
    const QString caption = Pick(l, "Configuração", "Setup");
    setWindowTitle(caption);
    RxGradientCaption1->setText(caption);
    PageControl1->setTabText(0, Pick(l, "Filtros do sistema", "System filters"));
    GroupBox1->setTitle(Pick(l, "Filtros do sistema", "System filters"));
    Label1->setText(Pick(l,
                         "Além dos filtros existentes e configuráveis pelo usuário o Qor "
                         "possui os seguintes filtros internos que poderão ser "
                         "habilitados/desabilitados.",
                         "Qor has the following system filters that can be "
                         "enabled/disabled beyond the regular filters."));
    for (size_t i = 0; i < kSystemRules.size(); ++i)
        m_ruleBoxes[i]->setText(Pick(l, kSystemRules[i].label));
    Button1->setText(QStringLiteral("&Ok"));
    PageControl1->setTabText(1, Pick(l, "para Enviar mensagens", "to Send messages"));
    GroupBox2->setTitle(Pick(l, "Tipos de conexão (Opcional)", "Connectios(Optional)"));
    Label2->setText(Pick(
        l,
        "Se você se conecta à Internet por linha discada, cable modem ou ADSL, informe o IP do "
        "servidor DNS do seu provedor. Ele é usado para encontrar os servidores de correio dos "
        "emitentes quando você envia mensagens a eles. Para descobri-lo, use o comando "
        "\"resolvectl status\" ou veja a linha \"nameserver\" do arquivo /etc/resolv.conf "
        "(exemplo: 192.168.0.1).",
        "If you connect to the Internet by dial-up, cable modem or ADSL, type the IP address of "
        "your provider's DNS server. It is used to find the senders' mail servers when you send "
        "them messages. To find it, run the command \"resolvectl status\" or look at the "
        "\"nameserver\" line of the file /etc/resolv.conf (example: 192.168.0.1)."));
    Label3->setText(Pick(l, "IP do Servidor DNS", "DNS Server IP"));
    Button2->setText(QStringLiteral("&Ok"));
}

SystemSwitches TFconfig::switches() const {
    SystemSwitches s;
    for (size_t i = 0; i < kSystemRules.size(); ++i)
        s.*kSystemRules[i].isOn = m_ruleBoxes[i]->isChecked();
    return s;
}

QString TFconfig::dnsServer() const {
    const QString text = Eip->text().trimmed();
    // An invalid address reads as empty rather than as the typed text.
    return IsValidDnsServerAddress(text) ? text : QString();
}

QString TFconfig::optionsFilePath() {
    return AppPaths::DataPath(u"Conf\\Sistema.ini");
}

void TFconfig::loadOptions() {
    const StoredOptions stored = ReadOptions(ReadOptionLines(optionsFilePath()));
    for (size_t i = 0; i < kSystemRules.size(); ++i) {
        // A switch absent from the file keeps its default.
        if (stored.switches[i])
            m_ruleBoxes[i]->setChecked(*stored.switches[i]);
    }
    if (stored.dnsServer) {
        // Only an address is taken; anything else in the file leaves the field as it is.
        const QString text = QString::fromLatin1(*stored.dnsServer).trimmed();
        // An empty value clears the field; any other text that is not a valid address leaves the
        // field and m_storedDns as they were.
        if (text.isEmpty() || IsValidDnsServerAddress(text)) {
            Eip->setText(text);
            m_storedDns = text;
        }
    }
    // Cleared after the setText calls so a fresh load never counts as a change.
    m_changed = false;
    Q_EMIT switchesChanged(switches());
}

bool TFconfig::saveOptions() {
    const QString typed = Eip->text().trimmed();
    // A blank field is stored as blank; an invalid one writes the last stored address instead.
    const QString dns = typed.isEmpty() || IsValidDnsServerAddress(typed) ? typed : m_storedDns;
    const QString path = optionsFilePath();
    if (!AppPaths::MakeConfDir())
        return false;
    // The new options are merged into the file's current lines and written atomically. On failure
    // m_changed stays set, so the destructor tries again.
    if (!WriteFileAtomically(path, WithOptions(ReadOptionLines(path), switches(), dns.toLatin1())))
        return false;
    m_storedDns = dns;
    m_changed = false;
    return true;
}

void TFconfig::showInFront() {
    show();
    raise();
    activateWindow();
}

void TFconfig::Button1Click() {
    close();
}

void TFconfig::boxClicked() {
    m_changed = true;
    Q_EMIT switchesChanged(switches());
}

bool TFconfig::checkDnsField() {
    const QString typed = Eip->text().trimmed();
    if (typed.isEmpty() || IsValidDnsServerAddress(typed))
        return true;
    // Without a language source the warning is in Portuguese.
    const Language l = m_language ? m_language() : Language::Portuguese;
    // Shows the DNS tab and selects the text, so the user sees what blocked the close.
    PageControl1->setCurrentWidget(TabSheet2);
    CurrentPrompter().warning(Pick(l, "Configuração", "Setup"),
                              Pick(l,
                                   "O IP do servidor DNS não é válido. Informe um endereço como "
                                   "192.168.0.1 ou deixe o campo em branco.",
                                   "The DNS server IP is not valid. Type an address such as "
                                   "192.168.0.1 or leave the field blank."));
    Eip->setFocus();
    Eip->selectAll();
    return false;
}

void TFconfig::showEvent(QShowEvent* event) {
    applyLanguage(m_language ? m_language() : Language::Portuguese);
    QWidget::showEvent(event);
}

void TFconfig::closeEvent(QCloseEvent* event) {
    // An invalid address keeps the window open; a failed write only warns and the window still
    // closes.
    if (!checkDnsField()) {
        event->ignore();
        return;
    }
    if (!saveOptions()) {
        const Language l = m_language ? m_language() : Language::Portuguese;
        CurrentPrompter().warning(Pick(l, "Configuração", "Setup"),
                                  Pick(l, "Não foi possível gravar as opções em Conf/Sistema.ini.",
                                       "The options could not be saved in Conf/Sistema.ini."));
    }
    // Emitted even after a failed write, so other windows follow the boxes as they stand.
    Q_EMIT switchesChanged(switches());
    QWidget::closeEvent(event);
}
