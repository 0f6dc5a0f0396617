// Everything the main window owns while the program runs: the grids of accounts, messages,
// reasons, attachments and filter rules, the header and body texts, the black lists and
// favourites, the shared fields, counters and switches. The window and its side windows read and
// write this state directly; the mail core (classification, data files, accounts) works on it
// without any window, so it is tested on its own.
#pragma once

#include "CompactTextList.h"
#include "ExtGridData.h"
#include "FilterLog.h"
#include "IndexedTextList.h"
#include "Language.h"
#include "SystemRules.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

// Columns of one row of the inbox grid `Adv` and of the deleted-messages grid `AdvApagadas`.
struct MessageRow {
    enum Col : int {
        Tick = 0,            // check box: marked for deletion (AdvApagadas: selected for sending)
        ReadState = 1,       // image 15 read, 20 attachments, 14/19 opened in the body viewer
        FilterImage = 2,     // image 16 marked by a rule, 22 size warning
        VirusImage = 3,      // image 21 when a virus rule matched
        Sender = 4,          // sender address
        Subject = 5,         // subject
        SizeKb = 6,          // size in kilobytes (bytes div 1024)
        Date = 7,            // "dd/mm/yyyy"
        Recipients = 8,      // To addresses separated by one blank
        AccountName = 9,     // AccountRow::Name
        MessageNumber = 10,  // number on the server (integer cell)
        UserName = 11,       // POP3 user name of the connection
        Password = 12,       // POP3 password of the connection (clear text, always hidden)
        Pop3Server = 13,     // POP3 server of the connection
        MarkNote = 14,       // what marked the message; non-empty = counted in MarkedCount
        DeletedNote = 15,    // "Excluída" once deleted on the server
        AttachmentNote = 16, // "Anexo" when attachments were found
        MessageIndex = 17,   // inbox row at the time the message was read (integer cell)
        AccountAddress = 18, // AccountRow::Address
        FavouriteNote = 19,  // "Favorito" when the sender or the subject is a favourite
        XMailer = 20,        // X-Mailer header value
        WholeRead = 21,      // "Lida" when the whole message was read
        DeliveredTo = 22,    // Delivered-To header value (bare address)
        ReplyTo = 23,        // Reply-To header value (bare address)
        ReturnPath = 24,     // Return-Path header value (bare address)
        FromHeader = 25,     // From header value (bare address)
        WebMail = 26,        // the account's WebMail flag (AccountRow::WebMail)
        Uidl = 27,           // the server's unique id of the message (hidden)
        // Without a UIDL the message is found again by these (hidden; see Pop3MessageKey):
        ByteSize = 28,     // size in bytes as LIST gave it
        HeaderDigest = 29, // SHA-256 of the header, hexadecimal
        MessageId = 30,    // the Message-ID field's value, its bytes as Latin-1
        Count = 31
    };
    static constexpr int kTitledCount = 21; // columns 0 .. 20 carry titles
};

// Columns of one row of the account grid `AdvContas` (and of the work grid `AdvB` and the file
// "Conf/QorContas.ini").
struct AccountRow {
    enum Col : int {
        Selected = 0,      // check box: checked by "Ler mensagens"
        Name = 1,          // account name (unique)
        UserName = 2,      // POP3 user name
        PasswordState = 3, // "**********", or "Desativada"/"Disable" when asked at each check
        Pop3Server = 4,    //
        SmtpServer = 5,    //
        Address = 6,       // e-mail address
        Origin = 7,        // "Usuário"/"User", or the account library's text
        Scrambled = 8,     // scrambled password (hidden)
        Flag = 9,          // "T"/"F" (hidden)
        MessageCount = 10, // count found by the last check; "*" in AdvB during the merge
        WebMail = 11,      // "Y" for a WebMail account
        Count = 12
    };
};

// Columns of one row of the rule grid `AdvFiltros`.
struct FilterRule {
    enum Col : int {
        Number = 0,         // row number (the fixed column)
        FieldWord = 1,      // field word in the current language
        ConditionWord = 2,  // condition word in the current language
        Content = 3,        // the text the condition compares with
        Active = 4,         // check box: the rule is active
        FieldIndex = 5,     // integer cell (hidden)
        ConditionIndex = 6, // integer cell (hidden)
        Count = 7
    };
    enum Field : int {
        FieldSubject = 0,
        FieldSender = 1,
        FieldSenderDomain = 2,
        FieldHeader = 3,
        FieldAttachment = 4,
        FieldBody = 5
    };
    enum Condition : int {
        ContainsAnyCase = 0,
        ContainsExactCase = 1,
        StartsWith = 2,
        EndsWith = 3,
        Virus = 5 // of the subject and attachment fields only
    };
};

// Columns of one row of the reason grid `AdvMotivos`. Columns 0 to 3 are what the user sees; the
// hidden ones keep what the reason was made of, so that a change of language renders it anew.
struct ReasonRow {
    enum Col : int {
        MessageIndex = 0, // MessageRow::MessageIndex (integer cell)
        Text = 1,         // the reason in the current language
        Filter = 2,       // the rule family in the current language
        Image = 3,        // image number (integer cell)
        Spare = 4,        // untitled, empty
        Kind = 5,         // ReasonKind (integer cell, hidden)
        FirstArg = 6,     // arguments of the reason, one a column (hidden)
        Count = 11
    };
    static constexpr int kShownCount = 5;
    static constexpr int kMaxArgs = Count - FirstArg;
};

// Image numbers in the grids' image lists.
enum GridImage : int {
    ImageOpenedNoAttachment = 14,    // MessageRow::ReadState
    ImageRead = 15,                  // MessageRow::ReadState
    ImageMarked = 16,                // MessageRow::FilterImage, ReasonRow::Image
    ImageDeleted = 17,               // MessageRow::Tick
    ImageOpenedWithAttachments = 19, // MessageRow::ReadState
    ImageAttachments = 20,           // MessageRow::ReadState
    ImageVirus = 21,                 // MessageRow::VirusImage, ReasonRow::Image
    ImageSize = 22,                  // size warning
    // The sender was reached by the send window (its list and AdvApagadas). A picture of its
    // own: a delivered row must not look like the size warning, which reads as trouble.
    ImageSent = 23,
    LastGridImage = ImageSent
};

// What stands in the texts of an unread or header-only message.
// AdvAnexos starts every check with this many columns and grows past it when a message has more.
inline constexpr int kAttachmentColumns = 100;

// The image list of a grid without a window: sizes only (the window hands its own images over).
class CoreGridImages final : public GridImageSource {
public:
    int ImageWidth() const override { return 16; }
    int ImageHeight() const override { return 16; }
    int ImageCount() const override { return 32; }
};

class MainState {
public:
    MainState();
    ~MainState();
    MainState(const MainState&) = delete;
    MainState& operator=(const MainState&) = delete;

    // --- grids --------------------------------------------------------------------------------
    ExtGridData Adv;         // inbox: MessageRow
    ExtGridData AdvApagadas; // deleted messages: MessageRow
    ExtGridData AdvMotivos;  // reasons: ReasonRow
    ExtGridData AdvAnexos;   // attachment paths (relative to Attachs), one row per message
    ExtGridData AdvContas;   // accounts: AccountRow
    ExtGridData AdvB;        // work grid of the account merge: AccountRow
    ExtGridData AdvFiltros;  // filter rules: FilterRule

    // --- text lists ---------------------------------------------------------------------------
    CompactTextList HeaderTexts; // entry 0 "Vazio", then the raw header of each message read
    CompactTextList BodyTexts;   // entry 0 "Vazio", then each body, or "&&&&NO&&&&"
    FilterLog Log;               // the filter log (conf/Filter.log)
    QStringList CountryNames, CountryCodes, WhoisServers; // the deciphered domain table
    QStringList AccountLibraryList; // lines the account library returned at start

    IndexedTextList MyList;       // the user's black list
    IndexedTextList NationalList; // the general black list
    // Items of the favourites list: "E= " + a sender address, or "A= " + a subject text.
    IndexedTextList Favourites;

    bool CBMinha = true;    // the user's black list is used
    bool CBNacional = true; // the general black list is used

    // --- fields -------------------------------------------------------------------------------
    QString LookupSender, LookupReplyTo, LookupReturnPath;
    bool NoSaveAttachments = false;

    // The system rules' switches: all off until the options window hands its boxes over.
    SystemSwitches Switches = AllSystemSwitches(false);

    bool VirusFound = false;
    bool FtpDownloadMode = false, FtpUploadMode = false;
    // The language every text is in; "Conf/Idioma.txt" keeps it as 0 Portuguese, 1 English.
    Language LanguageFlag = Language::Portuguese;
    QString EditedPassword;
    QString TempPassword;
    int CheckRow = 0;
    int CurrentMessageRow = 0;
    int CurrentAccountRow = 0, CurrentAccountCol = 0;
    bool AddAccountMode = false;
    int FilterCol = 0, FilterRow = 0;

    // --- counters -----------------------------------------------------------------------------
    qint64 CurrentMessageSize = 0;
    qint64 KbRead = 0;
    bool ConnectionFailed = false;
    int MarkedCount = 0;
    bool CancelRequested = false;
    int DeletedCount = 0;
    double KbDeleted = 0;

    // --- operations ---------------------------------------------------------------------------
    // Empties the inbox, the reasons, the attachment grid and the two text lists (down to entry
    // 0 "Vazio") and zeroes the counters, as the start of a check does. AdvApagadas is kept.
    void resetForCheck();
    // The grid to its resting shape: the title row and one empty data row.
    static void resetGrid(ExtGridData& grid);
    // Check boxes of a grid hold "T" and "F".
    static void useTrueFalseChecks(ExtGridData& grid);
    // Hands every grid another image list (the window's); nullptr goes back to the core's own.
    void setImages(GridImageSource* images);

private:
    void setUpMessageGrid(ExtGridData& grid);
    void setUpAccountGrid(ExtGridData& grid);
    void setUpFilterGrid();
    void setUpReasonGrid();
    void setUpAttachmentGrid();

    CoreGridImages m_coreImages;
};
