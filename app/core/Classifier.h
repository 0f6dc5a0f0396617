// Classification of one message read by a check: the rules run in their fixed order on the
// message's inbox row, every rule that matches adds its reason, most also mark the message for
// deletion. Favourites switch off the black lists, the system rules and the user rules, never the
// virus rules.
#pragma once

#include "AttachmentStore.h"
#include "AttachmentWriter.h"
#include "MainState.h"
#include "MessageAdapter.h"
#include "MessageReadAhead.h"
#include "UserRules.h"

#include <QByteArrayView>
#include <QString>
#include <functional>
#include <vector>

// Activity picture of the virus state (shown when a virus rule matches).
inline constexpr int kVirusActivity = 10;
// Messages larger than this many bytes get the size warning.
inline constexpr qint64 kSizeWarningBytes = 100000;

class Classifier {
public:
    // Attachments are written under `attachsDir` (AppDir + "Attachs/" in the program).
    explicit Classifier(MainState& state, QString attachsDir = QString());
    ~Classifier();
    Classifier(const Classifier&) = delete;
    Classifier& operator=(const Classifier&) = delete;

    // Called with kVirusActivity when a virus rule matches (the window shows its picture).
    std::function<void(int activity)> ShowActivity;
    // Called when a rule ticks a message that was not yet counted (the window enables its
    // delete button); MarkedCount is already raised. Neither hook may change the rule grid.
    std::function<void(int row)> MessageMarked;

    // When set (during a check), a message's attachment files are handed to it to be written
    // elsewhere instead of being written here; the names it could not write come back through
    // noteAttachmentsNotSaved.
    std::function<void(int index, std::vector<AttachmentWriter::File> files)> WriteElsewhere;
    void noteAttachmentsNotSaved(int index, const QStringList& names);
    // Steps 1 to 10 on inbox row `row`, whose plain cells (subject, recipients, account columns,
    // column 17) are written and whose header and body are HeaderTexts[row] and BodyTexts[row].
    // `ahead`, when given, is what a reading thread made of the message: BodyTexts[row] is then
    // already the body the text parts leave, and its rule hits count while they were found with
    // the rules held now.
    void classifyMessage(int row, const MailMessage& message, qint64 sizeBytes,
                         const MessageReadAhead* ahead = nullptr);

    // The single rules, each on an inbox row.
    void MarkMessage(int row);
    // `fields`, when given, are those of HeaderTexts[row], read already.
    void ParseHeader(int row, const HeaderFields* fields = nullptr);
    bool IsFavoriteSender(const QString& sender, int row);
    bool IsFavoriteSubject(const QString& subject, int row);
    void CheckDomains(int row);
    // Empties the message folders of the last check under Attachs (at the start of a check).
    void clearAttachmentFolders();
    // Saves the message's attachments and HTML text parts under Attachs/<index>/ and records
    // them in AdvAnexos (the last row during a check, row `index` on demand); `row` is the
    // message's inbox row. Text parts replace BodyTexts[index], unless `ahead` (made of this
    // message) says so already. A message whose structure was too complex to read whole is
    // marked, since its unread parts were not checked.
    void SaveAttachments(int index, int row, const MailMessage& message, bool onDemand,
                         const MessageReadAhead* ahead = nullptr);
    void CheckVirusAttachmentName(const QString& name, int row);
    void CheckVirusSubject(int row);
    void CheckBlackLists(int row);
    void ApplyFilters(int row, const MessageRuleHits* ruleHits = nullptr);
    // Body rules after a body was fetched on demand; runs for favourites too.
    void ApplyBodyRules(int index, int row);
    void checkProbableSpammer(int row);

    const QString& attachsDir() const { return m_attachsDir; }
    // The active user rules as they stand now; the set is never changed, a change of the rule
    // grid makes a new one.
    std::shared_ptr<const UserRuleSet> ruleSnapshot();

private:
    class RuleWatch final : public ExtGridData::Listener {
    public:
        explicit RuleWatch(Classifier* owner) : m_owner(owner) {}
        void cellChanged(int, int) override { m_owner->m_rulesValid = false; }
        void rowsChanged() override { m_owner->m_rulesValid = false; }
        void countsChanged() override { m_owner->m_rulesValid = false; }

    private:
        Classifier* m_owner;
    };
    // The active rules of AdvFiltros, read again only after the rule grid changed.
    const UserRuleSet& activeRules();

    // Ticks the row and notes what marked it; counts it when it was not yet counted.
    void tick(int row, const QString& note);
    void applyUserRules(int row, const MessageRuleHits* ruleHits);
    void noteAttachment(int index, int n, const QString& relativePath, bool onDemand);

    // The positions in m_rules of the rules each step runs, in rule order: made with the set.
    struct RulePositions {
        std::vector<int> byField[6];              // the contains, starts- and ends-with rules
        std::vector<int> virusSubject, virusName; // the virus rules of subject and attachment
    };

    MainState& m_state;
    QString m_attachsDir;
    AttachmentStore m_attachments;
    QStringList m_attachmentNames; // of the message being classified (for attachment rules)
    RuleWatch m_ruleWatch;
    std::shared_ptr<const UserRuleSet> m_rules;
    RulePositions m_rulePositions; // of m_rules
    bool m_rulesValid = false;
};

// The account a message was read from, as far as the inbox row keeps it.
struct InboxAccount {
    QString name;       // AccountRow::Name
    QString userName;   // the connection's user name
    QString password;   // the connection's password
    QString pop3Server; // the connection's server
    QString address;    // AccountRow::Address
    QString webMail;    // AccountRow::WebMail
};

// What a check does with one message it read: adds its header and body to the text lists, fills
// the last inbox row, classifies it and appends a new empty row. `wholeRead` is false when only
// the header was fetched. Returns the message's row.
// `ahead`, when given, was made of this message with the same `wholeRead`.
int AddMessageToInbox(MainState& state, Classifier& classifier, const MailMessage& message,
                      qint64 sizeBytes, int messageNumber, const InboxAccount& account,
                      bool wholeRead, const MessageReadAhead* ahead = nullptr);
// The same for a message as received, read here.
int AddMessageToInbox(MainState& state, Classifier& classifier, QByteArrayView raw,
                      qint64 sizeBytes, int messageNumber, const InboxAccount& account,
                      bool wholeRead);

// The header of a raw message up to and including the blank line that ends it (the whole text
// when there is no such line): what the server sends when only the header is asked for.
QByteArrayView HeaderPartOf(QByteArrayView raw);
