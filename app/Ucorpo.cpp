/*
 * The body viewer fills itself on its first show. The header grid comes from Adv row
 * CurrentMessageRow, the saved parts go into the attachment row's combo list, and the reasons fill
 * their grid. The browser shows the first saved part, or the plain body when there is none.
 * MessageBrowser answers only bare file names from the shown message's own folder and counts every
 * other request as refused. A part chosen in the combo list passes JudgeAttachment and a Yes/No
 * question before it goes to the desktop. A clicked link must pass isOpenableLink and a question
 * of its own. Escape in the always-open combo editor closes the dialog through the event filter.
 */
#include "Ucorpo.h"

#include "AppPaths.h"
#include "ExtStringGrid.h"
#include "GradientCaption.h"
#include "GridEditing.h"
#include "GridEditors.h"
#include "Language.h"
#include "MainState.h"
#include "MessageView.h"
#include "Prompter.h"
#include "RowViews.h"
#include "UCabec.h"
#include "UQor50.h"

#include "DesktopOpener.h"
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QSplitter>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// A saved part larger than this is not shown in the viewer (it can still be opened).
constexpr qint64 kMaxShownPartBytes = 8 * 1024 * 1024;
// The cell of AdvCorpo that lists the saved parts.
constexpr int kAttachmentCol = 1;
// Row 4 is the last of the five rows ("Anexos:"); column 1 is the value column, since column 0 is
// fixed and holds the titles.
constexpr int kAttachmentRow = 4;

} // namespace

// --- browser -------------------------------------------------------------------------------------

MessageBrowser::MessageBrowser(QWidget* parent) : QTextBrowser(parent) {
    // With link opening off, a click only emits anchorClicked, which linkClicked handles; with no
    // search paths, no relative name resolves against a folder.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setSearchPaths({});
}

// With the index still -1, loadResource refuses every request.
void MessageBrowser::setMessageFolder(const QString& attachsDir, int index) {
    m_attachsDir = attachsDir;
    m_index = index;
}

QVariant MessageBrowser::loadResource(int type, const QUrl& name) {
    Q_UNUSED(type);
    // Only a bare file name of this message's own folder: never a remote address, another
    // folder, or a file elsewhere on the disk.
    const QString scheme = name.scheme();
    const QString path = name.path(QUrl::FullyDecoded);
    if (m_index >= 0 && (scheme.isEmpty() || scheme == u"file") && name.host().isEmpty() &&
        !path.isEmpty() && !path.contains(u'/')) {
        // An empty name from SavedPartFile falls through and is counted as refused as well.
        const QString file =
            SavedPartFile(m_attachsDir, m_index, QString::number(m_index) + u'/' + path);
        if (!file.isEmpty())
            return ReadPartBytes(file, kMaxShownPartBytes);
    }
    // The base class is never asked, so a refused resource stays missing instead of being loaded
    // some other way.
    ++m_refused;
    return {};
}

// --- viewer --------------------------------------------------------------------------------------

TFcorpo::TFcorpo(MainState& state, ImageList* images, QWidget* parent)
    : QDialog(parent), m_state(state) {
    setObjectName(QStringLiteral("TFcorpo"));
    auto* layout = new QVBoxLayout(this);
    RxGradientCaption1 = MakeGradientCaption(this);
    layout->addWidget(RxGradientCaption1);

    AdvCorpo = new TExtStringGrid(this);
    AdvCorpo->setObjectName(QStringLiteral("AdvCorpo"));
    ExtGridData& fields = AdvCorpo->Data();
    // The header fields come from the sender, so they are drawn as plain text and never as markup.
    fields.EnableHTML = false;
    fields.SetColCount(2);
    fields.SetRowCount(5);
    fields.SetFixedRows(0);
    fields.SetFixedCols(1);
    fields.SetColWidths(0, 80);
    fields.SetColWidths(1, 494);
    // The grid is exactly tall enough for its five rows, plus 8 pixels for the frame.
    AdvCorpo->setFixedHeight(5 * fields.DefaultRowHeight() + 8);
    layout->addWidget(AdvCorpo);
    // Only the attachment row edits, with the combo-list editor, which opens when the grid takes
    // the focus on that cell and with a click on it; the fields from the message stay as they
    // came.
    AdvCorpo->SetOptions(AdvCorpo->Options() | TExtStringGrid::goEditing);
    // With both set, the editor opens as soon as the attachment cell has the focus, and also on a
    // click.
    fields.Navigation.AlwaysEdit = true;
    fields.MouseActions.DirectEdit = true;
    fields.OnGetEditorType = [](int col, int row, TEditorType& editor) {
        if (col == kAttachmentCol && row == kAttachmentRow)
            editor = etComboList;
    };
    // When there are no saved parts, the attachment cell does not open at all.
    fields.OnCanEditCell = [this](int row, int col, bool& canEdit) {
        canEdit = col == kAttachmentCol && row == kAttachmentRow &&
                  !AdvCorpo->Data().ComboItems().isEmpty();
    };
    // The list of saved parts is always open over its row, so Escape there has no edit to
    // undo: it closes the viewer, as it does everywhere else in it. A dropped list takes its
    // own Escape first.
    AdvCorpo->Editing().ComboEditor().installEventFilter(this);
    // The editor reports only a choice the user makes: the item the program shows first opens
    // nothing.
    AdvCorpo->Editing().OnComboChange = [this](int, int row, int itemIndex,
                                               const QString& selection) {
        // A negative item index means no item, so nothing opens.
        if (row == kAttachmentRow && itemIndex >= 0)
            AdvCorpoComboChange(selection);
    };

    Rcorpo = new QPlainTextEdit(this);
    Rcorpo->setObjectName(QStringLiteral("Rcorpo"));
    Rcorpo->setReadOnly(true);
    // Rcorpo stays hidden; it only holds the body text for showFirstPart to read back.
    Rcorpo->setVisible(false);

    auto* split = new QSplitter(Qt::Vertical, this);
    AdvCorpoM = MakeReasonGrid(split, images, "AdvCorpoM");
    WebBrowser1 = new MessageBrowser(split);
    WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
    split->addWidget(AdvCorpoM);
    split->addWidget(WebBrowser1);
    // Only the browser has a stretch factor, so it takes the extra height and the reason grid does
    // not.
    split->setStretchFactor(1, 3);
    layout->addWidget(split, 1);
    resize(700, 600);

    connect(WebBrowser1, &QTextBrowser::anchorClicked, this, &TFcorpo::linkClicked);
}

bool TFcorpo::eventFilter(QObject* watched, QEvent* event) {
    // Only an unmodified Escape on the combo editor closes the dialog; any other key, or any other
    // watched object, goes to QDialog.
    if (event->type() == QEvent::KeyPress && watched == &AdvCorpo->Editing().ComboEditor()) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
            reject();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFcorpo::showEvent(QShowEvent* event) {
    // m_filled makes FormShow run only once, so showing the dialog again keeps the user's choice
    // and does not rewrite m.txt.
    if (!m_filled) {
        m_filled = true;
        FormShow();
    }
    QDialog::showEvent(event);
}

void TFcorpo::FormShow() {
    const Language l = m_state.LanguageFlag;
    const QString caption =
        Pick(l, u"Corpo da mensagem e motivos da filtragem", u"Message body and filters warning");
    setWindowTitle(caption);
    RxGradientCaption1->setText(caption);
    SetReasonTitles(AdvCorpoM, l);
    ExtGridData& fields = AdvCorpo->Data();
    const QString titles[5] = {Pick(l, u"De:", u"From:"), Pick(l, u"Data:", u"Date:"),
                               Pick(l, u"Para:", u"To:"), Pick(l, u"Assunto:", u"Subject:"),
                               Pick(l, u"Anexos:", u"Attach:")};
    for (int r = 0; r < 5; ++r)
        fields.SetCells(0, r, titles[r]);

    const ExtGridData& adv = m_state.Adv;
    const int row = m_state.CurrentMessageRow;
    if (row < 1 || row >= adv.RowCount())
        return;
    const MessageRowView message(adv, row);
    bool ok = false;
    // An index text that is not a number becomes -1: the body is then empty, and the browser
    // refuses every resource.
    m_index = message.messageIndexText().trimmed().toInt(&ok);
    if (!ok)
        m_index = -1;

    const QStringList parts = SavedParts(m_state, m_index);
    fields.ClearComboItems();
    for (const QString& part : parts)
        fields.AddComboItem(part);
    const QString shown[4] = {message.sender(), message.date(), message.recipients(),
                              message.subject()};
    for (int r = 0; r < 4; ++r)
        fields.SetCells(1, r, shown[r]);
    // Only indexes 1 to size-1 have a body; index 0 or -1 gives an empty text.
    const QString body = m_index > 0 && m_index < m_state.BodyTexts.size()
                             ? m_state.BodyTexts.at(m_index)
                             : QString();
    Rcorpo->setPlainText(body);
    // Putting the current cell on the attachment row lets AlwaysEdit open the list there at once.
    AdvCorpo->SelectCell(kAttachmentCol, kAttachmentRow);
    // This default index is set by the program, so OnComboChange does not fire and nothing opens.
    if (!parts.isEmpty())
        fields.SetComboDefaultIndex(0);

    FillReasonRows(m_state, m_index, AdvCorpoM->Data());
    FitReasonColumns(AdvCorpoM);
    AdvCorpoM->SelectCell(2, 1);

    // The folder is set before showFirstPart so that an image part, or the images of an HTML part,
    // can be found.
    WebBrowser1->setMessageFolder(AppPaths::AttachsDir(), m_index);
    if (!parts.isEmpty()) {
        showFirstPart(parts.first());
        return;
    }
    // The text is kept in Attachs/m.txt as well, readable by the user alone.
    QSaveFile copy(QDir(AppPaths::AttachsDir()).filePath(QStringLiteral("m.txt")));
    if (copy.open(QIODevice::WriteOnly)) {
        copy.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        copy.write(body.toUtf8());
        copy.commit();
    }
    WebBrowser1->setPlainText(body);
}

void TFcorpo::showFirstPart(const QString& relativePath) {
    // A part with no file on disk falls back to the kept body text.
    const QString file = SavedPartFile(AppPaths::AttachsDir(), m_index, relativePath);
    const QString body = Rcorpo->toPlainText();
    if (file.isEmpty()) {
        WebBrowser1->setPlainText(body);
        return;
    }
    switch (ViewOfPart(file)) {
    case PartView::Html:
        // The HTML is read as UTF-8, and any image it names is asked of loadResource.
        WebBrowser1->setHtml(QString::fromUtf8(ReadPartBytes(file, kMaxShownPartBytes)));
        break;
    case PartView::Image: {
        // Answered by the browser from this message's folder, like an image of an HTML part.
        const QString name =
            QString::fromLatin1(QUrl::toPercentEncoding(relativePath.section(u'/', -1)));
        WebBrowser1->setHtml(QStringLiteral("<img src=\"") + name + QStringLiteral("\">"));
        break;
    }
    case PartView::Text:
        WebBrowser1->setPlainText(QString::fromUtf8(ReadPartBytes(file, kMaxShownPartBytes)));
        break;
    case PartView::BodyText:
        WebBrowser1->setPlainText(body);
        break;
    }
}

void TFcorpo::AdvCorpoComboChange(const QString& relativePath) {
    // An empty selection is ignored.
    if (relativePath.isEmpty())
        return;
    const Language l = m_state.LanguageFlag;
    const QString attachs = AppPaths::AttachsDir();
    const QString name = relativePath.section(u'/', -1);
    // Every verdict except Open warns and returns before any file is touched.
    switch (JudgeAttachment(m_state, attachs, m_index, relativePath)) {
    case AttachmentVerdict::Blocked:
        CurrentPrompter().warning(
            QStringLiteral("Qor"),
            Pick(l,
                 u"Este anexo foi bloqueado pelo filtro de vírus ou não foi "
                 u"gravado, e não pode ser aberto: ",
                 u"This attachment was blocked by the virus filter or was not "
                 u"saved, and cannot be opened: ") +
                name);
        return;
    case AttachmentVerdict::Executable:
        CurrentPrompter().warning(
            QStringLiteral("Qor"),
            Pick(l,
                 u"Cuidado! Este arquivo pode ser um programa com vírus e não "
                 u"será aberto: ",
                 u"Caution! This file may be a program with a virus and will not "
                 u"be opened: ") +
                name);
        return;
    case AttachmentVerdict::MacroDocument:
        CurrentPrompter().warning(
            QStringLiteral("Qor"),
            Pick(l,
                 u"Cuidado! Este arquivo pode conter macro de vírus e não será "
                 u"aberto: ",
                 u"Caution! This file may carry a macro virus and will not be "
                 u"opened: ") +
                name);
        return;
    case AttachmentVerdict::Open:
        break;
    }
    const QString file = SavedPartFile(attachs, m_index, relativePath);
    // Any answer but Yes leaves the file untouched and unopened.
    if (CurrentPrompter().question(QStringLiteral("Qor"),
                                   Pick(l, u"Abrir o anexo ", u"Open the attachment ") + name +
                                       u'?') != Prompter::Answer::Yes)
        return;
    // Never handed over as a program.
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    DesktopOpener::Open(QUrl::fromLocalFile(file), l);
}

void TFcorpo::linkClicked(const QUrl& url) {
    const QString address = url.toString();
    // Links that isOpenableLink rejects are dropped without a word. The others are shown in full
    // in the question and trimmed before they are opened.
    if (!TFmain::isOpenableLink(address))
        return;
    const Language l = m_state.LanguageFlag;
    if (CurrentPrompter().question(QStringLiteral("Qor"),
                                   Pick(l, u"Abrir este endereço?\n", u"Open this address?\n") +
                                       address) == Prompter::Answer::Yes)
        DesktopOpener::Open(QUrl(address.trimmed()), l);
}
