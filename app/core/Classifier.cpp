/*
 * Classifies each message of a check into its inbox row in Adv. classifyMessage runs the steps in
 * a fixed order: header fields, then the sender, then the favourite checks, whose flag makes
 * CheckDomains, CheckBlackLists and ApplyFilters skip the row. SaveAttachments fills
 * m_attachmentNames before the attachment rules read it. The active user rules are cached in
 * m_rules, with their positions by field, and are read again when m_rulesValid is false or the
 * grid is inside an update. Marks go through tick, which counts a row once. AddMessageToInbox
 * fills the last row of Adv and then opens a new last row.
 */
#include "Classifier.h"
#include "RowViews.h"
#include "StoredWords.h"
#include "SystemRules.h"

#include "AppPaths.h"
#include "Clock.h"
#include "MailText.h"
#include "Reasons.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <optional>

namespace {

const QString kRuleNote = QString::fromUtf16(StoredWord::MarkedByRule);
const QString kDomainNote = QString::fromUtf16(StoredWord::MarkedByDomain);
const QString kMyListNote = QString::fromUtf16(StoredWord::MarkedByMyList);
const QString kNationalListNote = QString::fromUtf16(StoredWord::MarkedByNationalList);
const QString kFavouriteSenderPrefix = QString::fromUtf16(StoredWord::FavouriteSenderPrefix);

// An index cell of a rule: an unreadable text (a damaged rule file) is no index at all, so the
// rule matches nothing instead of ending the check.
int IndexCell(const ExtGridData& grid, int col, int row) {
    bool ok = false;
    // Trimming lets " 3" read as 3; an unreadable cell gives -1, which lies outside the 0..5 field
    // and 0..3 condition ranges that activeRules files rules under.
    const int value = grid.Cells(col, row).trimmed().toInt(&ok);
    return ok ? value : -1;
}

QString TextAt(const CompactTextList& list, int index) {
    // An out-of-range index reads as a null text, so a row with no stored header or body matches
    // as empty.
    return index >= 0 && index < list.size() ? list.at(index) : QString();
}

// The reason a system rule gives, as its row of the table names it.
constexpr ReasonKind ReasonOf(bool SystemSwitches::*isOn) {
    return SystemRuleOf(isOn).reason;
}

} // namespace

Classifier::Classifier(MainState& state, QString attachsDir)
    : m_state(state), m_attachsDir(attachsDir.isEmpty() ? AppPaths::AttachsDir() : attachsDir),
      m_attachments(m_attachsDir), m_ruleWatch(this) {
    // The slash is added in the body, after m_attachments was already built from the path as
    // passed.
    if (!m_attachsDir.endsWith(QLatin1Char('/')))
        m_attachsDir += QLatin1Char('/');
    // Removed again in the destructor, since m_state is held by reference and outlives this
    // object.
    m_state.AdvFiltros.AddListener(&m_ruleWatch);
}

Classifier::~Classifier() {
    m_state.AdvFiltros.RemoveListener(&m_ruleWatch);
}

const UserRuleSet& Classifier::activeRules() {
    const ExtGridData& rules = m_state.AdvFiltros;
    // Changes made inside an open update are not announced yet: read the grid again then.
    if (m_rules && m_rulesValid && !rules.Updating())
        return *m_rules;
    auto active = std::make_shared<UserRuleSet>();
    // Row 0 is skipped; every active row from 1 on becomes one UserRule that keeps its grid row
    // for the reason cells.
    for (int row = 1; row < rules.RowCount(); ++row) {
        const FilterRuleView rule(rules, row);
        if (!rule.isActive())
            continue;
        const QString content = rule.content();
        const int condition = IndexCell(rules, FilterRule::ConditionIndex, row);
        const QString upper = UpperAscii(content);
        active->push_back(
            {row, IndexCell(rules, FilterRule::FieldIndex, row), condition, content, upper,
             AsciiSet::of(condition == FilterRule::ContainsExactCase ? content : upper)});
    }
    RulePositions positions;
    for (size_t i = 0; i < active->size(); ++i) {
        const UserRule& rule = (*active)[i];
        // Fields 0..5 with conditions 0..3 go under byField, and Virus rules on subject or
        // attachment go into their own lists. Any other rule, for example one whose field cell was
        // unreadable (-1), stays in the set but in no list.
        if (rule.field >= 0 && rule.field <= 5 && rule.condition >= 0 && rule.condition <= 3)
            positions.byField[rule.field].push_back(int(i));
        else if (rule.condition == FilterRule::Virus && rule.field == FilterRule::FieldSubject)
            positions.virusSubject.push_back(int(i));
        else if (rule.condition == FilterRule::Virus && rule.field == FilterRule::FieldAttachment)
            positions.virusName.push_back(int(i));
    }
    // A new shared set replaces the old one, so snapshots handed out earlier keep their rules, and
    // applyUserRules can tell by pointer whether hits were found with this very set.
    m_rules = std::move(active);
    m_rulePositions = std::move(positions);
    m_rulesValid = true;
    return *m_rules;
}

std::shared_ptr<const UserRuleSet> Classifier::ruleSnapshot() {
    // Brings the cache up to date first, so the pointer returned is the set the next
    // classification will use.
    activeRules();
    return m_rules;
}

void Classifier::classifyMessage(int row, const MailMessage& message, qint64 sizeBytes,
                                 const MessageReadAhead* ahead) {
    MessageRowWriter inbox(m_state.Adv, row);
    // Cleared per message, so attachment rules only see this message's file names.
    m_attachmentNames.clear();

    // A large message gets a reason and a picture but no tick, so it is not counted as marked.
    if (sizeBytes > kSizeWarningBytes && m_state.Switches.MessageSizeSwitch) {
        AddReason(m_state, row, ReasonOf(&SystemSwitches::MessageSizeSwitch));
        inbox.setFilterPicture(ImageSize);
    }

    // Must come first: the From and Return-Path cells it sets are the sender's fallbacks below.
    ParseHeader(row, ahead ? &ahead->headerFields : nullptr);

    QString sender = ExtractAddress(message.senderAddress());
    if (sender.isEmpty()) {
        sender = inbox.fromHeader();
        if (sender.isEmpty())
            sender = inbox.returnPath();
    }
    inbox.setSender(sender);

    // Both checks always run, so one message may get a favourite-sender and a favourite-subject
    // reason.
    if (IsFavoriteSender(sender, row))
        inbox.setFavourite();
    if (IsFavoriteSubject(inbox.subject(), row))
        inbox.setFavourite();

    CheckDomains(row);
    // In a check, the index and the row are the same number.
    SaveAttachments(row, row, message, false, ahead);
    CheckVirusSubject(row);
    CheckBlackLists(row);
    ApplyFilters(row, ahead ? &ahead->ruleHits : nullptr);
    checkProbableSpammer(row);
}

void Classifier::tick(int row, const QString& note) {
    MessageRowWriter inbox(m_state.Adv, row);
    // A row is counted once: when it is ticked again (say by the domain rule and then a user
    // rule), only the note is overwritten, with the last one.
    const bool counted = inbox.isMarked();
    inbox.setMarkNote(note);
    inbox.setTicked(true);
    if (!counted) {
        ++m_state.MarkedCount;
        if (MessageMarked)
            MessageMarked(row);
    }
}

void Classifier::MarkMessage(int row) {
    MessageRowWriter(m_state.Adv, row).setFilterPicture(ImageMarked);
    tick(row, kRuleNote);
}

void Classifier::ParseHeader(int row, const HeaderFields* fields) {
    MessageRowWriter inbox(m_state.Adv, row);
    // Resets the read picture and the attachments flag, which SaveAttachments sets again when it
    // finds a file.
    inbox.setReadStatePicture(ImageRead);
    inbox.setHasAttachments(false);
    // Read-ahead fields are used as found; otherwise the stored header text of the row is parsed.
    // Only fields present overwrite their cells.
    const HeaderFields f = fields ? *fields : ParseHeaderFields(TextAt(m_state.HeaderTexts, row));
    if (f.xMailer)
        inbox.setXMailer(*f.xMailer);
    if (f.returnPath)
        inbox.setReturnPath(*f.returnPath);
    if (f.replyTo)
        inbox.setReplyTo(*f.replyTo);
    if (f.deliveredTo)
        inbox.setDeliveredTo(*f.deliveredTo);
    if (f.from)
        inbox.setFromHeader(*f.from);
}

bool Classifier::IsFavoriteSender(const QString& sender, int row) {
    // Sender favourites are stored as the prefix followed by the address and matched exactly.
    if (sender.isEmpty() || !m_state.Favourites.contains(kFavouriteSenderPrefix + sender))
        return false;
    AddReason(m_state, row, ReasonKind::FavouriteSender, {sender});
    return true;
}

bool Classifier::IsFavoriteSubject(const QString& subject, int row) {
    const QString upper = UpperAscii(subject);
    bool found = false;
    const IndexedTextList& favourites = m_state.Favourites;
    for (qsizetype i = 0; i < favourites.size(); ++i) {
        const QString item = favourites.at(i);
        if (!item.startsWith(QChar(StoredWord::FavouriteSubjectMark)))
            continue;
        // Every matching subject entry adds its own reason, so several entries can give several
        // reasons for one row.
        if (ContainsNonEmpty(
                upper, UpperAscii(QStringView(item).mid(StoredWord::FavouritePrefixLength)))) {
            found = true;
            AddReason(m_state, row, ReasonKind::FavouriteSubject, {upper});
        }
    }
    return found;
}

void Classifier::CheckDomains(int row) {
    MessageRowWriter inbox(m_state.Adv, row);
    if (inbox.isFavourite())
        return;
    QString recipients = inbox.recipients();
    // Without a To text, the Delivered-To address stands in for the recipients.
    if (recipients.isEmpty())
        recipients = ExtractAddress(inbox.deliveredTo());
    const QString accountAddress = inbox.accountAddress();

    const QString replyTo = inbox.replyTo();
    const QString sender = inbox.sender();
    if (m_state.Switches.ReplyToDomainSwitch && !replyTo.isEmpty() && !sender.isEmpty()) {
        // Domains are compared after ASCII upper-casing, so "a.com" and "A.COM" are the same
        // domain.
        const QString d1 = UpperAscii(ExtractDomain(replyTo));
        const QString d2 = UpperAscii(ExtractDomain(sender));
        if (d1 != d2) {
            MarkMessage(row);
            AddReason(m_state, row, ReasonOf(&SystemSwitches::ReplyToDomainSwitch), {d1, d2});
        }
    }

    if (m_state.Switches.RecipientDomainSwitch) {
        // The rule holds only when no recipient shares the account's domain. Without any
        // recipient address the empty domain is compared, as a single recipient would be.
        const QString accountDomain = UpperAscii(ExtractDomain(accountAddress));
        const QStringList domains = RecipientDomains(recipients);
        // If RecipientDomains yields [Y.ORG, X.ORG] and the account is in X.ORG, nothing is
        // marked. With no recipients, the row is marked only when the account domain is not empty.
        const bool differs =
            domains.isEmpty() ? !accountDomain.isEmpty() : !domains.contains(accountDomain);
        const QString firstDomain = domains.isEmpty() ? QString() : domains.first();
        if (differs) {
            inbox.setFilterPicture(ImageMarked);
            // Ticked directly rather than through MarkMessage, so its note is the domain note and
            // not the rule note.
            tick(row, kDomainNote);
            AddReason(m_state, row, ReasonOf(&SystemSwitches::RecipientDomainSwitch),
                      {accountDomain, firstDomain});
        }
    }
}

void Classifier::noteAttachment(int index, int n, const QString& relativePath, bool onDemand) {
    ExtGridData& grid = m_state.AdvAnexos;
    // In a check, the columns go into the last row of AdvAnexos; on demand, into the message's own
    // row.
    const int row = onDemand ? index : grid.RowCount() - 1;
    if (n >= grid.ColCount())
        grid.SetColCount(std::min(n + 1, ExtGridData::kMaxColCount));
    grid.SetCells(n, row, relativePath);
}

void Classifier::clearAttachmentFolders() {
    m_attachments.clearMessageFolders();
}

void Classifier::SaveAttachments(int index, int row, const MailMessage& message, bool onDemand,
                                 const MessageReadAhead* ahead) {
    MessageRowWriter inbox(m_state.Adv, row);
    const auto& parts = message.parts();
    const auto isHtmlText = [&](qsizetype i) {
        // A read-ahead flag, when there is one for the part, spares looking for an HTML tag again.
        if (ahead && size_t(i) < ahead->htmlParts.size())
            return bool(ahead->htmlParts[size_t(i)]);
        return parts[i].kind == MessagePart::Kind::Text && HoldsHtmlTag(parts[i].text);
    };
    // The copies of the message's HTML texts take their names first, so that an attachment
    // named like one of them gets a name of its own instead of replacing it.
    AttachmentStore::MessageFolder folder(m_attachments, index);
    // The hook is used only during a check; on demand, files are written here before returning.
    const bool writeElsewhere = WriteElsewhere && !onDemand;
    std::vector<AttachmentWriter::File> elsewhere;
    QStringList bodyCopyNames;
    // All HTML copies ask for "<index>.html". For index 4 with two HTML parts, takeName gives
    // "4.html" and "4 (2).html", and an attachment named 4.html then gets a third name.
    for (qsizetype i = 0; i < parts.size(); ++i)
        if (isHtmlText(i))
            bodyCopyNames.append(folder.takeName(QString::number(index) + QStringLiteral(".html")));

    // n counts attachments and HTML copies together and gives each its column in AdvAnexos.
    int n = -1;
    qsizetype bodyCopies = 0;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const MessagePart& part = parts[i];
        QString name, text;
        QByteArray bytes;
        if (part.kind == MessagePart::Kind::Attachment) {
            // Bidi controls are stripped before the name is recorded, checked against virus rules
            // and saved.
            const QString fileName = WithoutBidiControls(part.fileName);
            m_attachmentNames.append(fileName);
            ++n;
            // Must come before the bytes are taken: it resets NoSaveAttachments and sets it when a
            // virus rule matches, which keeps this file's content from being written.
            CheckVirusAttachmentName(fileName, row);
            name = folder.takeName(SafeAttachmentName(fileName));
            if (!m_state.NoSaveAttachments)
                bytes = part.content;
            inbox.setReadStatePicture(ImageAttachments);
            inbox.setHasAttachments(true);
        } else {
            // Each text part overwrites the row's body text, so the last one stays; with
            // read-ahead the body was already stored.
            if (!ahead && index >= 0 && index < m_state.BodyTexts.size())
                m_state.BodyTexts.set(index, BoundedBodyText(part.text));
            if (!isHtmlText(i))
                continue;
            // Names are used in the order they were taken above, so the k-th HTML part gets the
            // k-th name.
            name = bodyCopyNames.at(bodyCopies++);
            ++n;
            // The HTML copy's name is checked too, which also resets NoSaveAttachments for this
            // copy.
            CheckVirusAttachmentName(QString::number(index) + QStringLiteral(".html"), row);
            if (!m_state.NoSaveAttachments) {
                if (writeElsewhere)
                    text = part.text; // made UTF-8 where it is written
                else
                    bytes = part.text.toUtf8();
            }
        }
        if (!m_state.NoSaveAttachments) {
            if (writeElsewhere)
                elsewhere.push_back({name, std::move(bytes), std::move(text)});
            else if (!folder.write(name, bytes))
                AddReason(m_state, index, ReasonKind::AttachmentNotSaved, {name});
        }
        // Past kMaxColCount, a file is still written but gets no column.
        if (n < ExtGridData::kMaxColCount)
            noteAttachment(index, n, QString::number(index) + QLatin1Char('/') + name, onDemand);
    }
    // Done for every message, even one with no files. In a check this leaves a fresh last row for
    // the next message's columns.
    m_state.AdvAnexos.SetRowCount(m_state.AdvAnexos.RowCount() + 1);
    if (!elsewhere.empty())
        WriteElsewhere(index, std::move(elsewhere));

    // Parts past the limits were not looked at: one of them may be what a virus rule seeks.
    if (message.partsTruncated()) {
        // Parts past the limits were never looked at, so the message is marked anyway.
        MarkMessage(row);
        AddReason(m_state, index, ReasonKind::StructureTooComplex);
    }
}

void Classifier::noteAttachmentsNotSaved(int index, const QStringList& names) {
    // Takes the names a background write could not save, one reason each, on the message index.
    for (const QString& name : names)
        AddReason(m_state, index, ReasonKind::AttachmentNotSaved, {name});
}

void Classifier::CheckVirusAttachmentName(const QString& name, int row) {
    // Reset for every name, so one virus match keeps back only that file's content.
    m_state.NoSaveAttachments = false;
    const QString upperName = UpperAscii(name);
    const UserRuleSet& active = activeRules();
    // Each matching rule ticks with the upper-cased file name as note and adds its own reason.
    for (const int i : m_rulePositions.virusName) {
        const UserRule& rule = active[size_t(i)];
        if (!IsVirusFileName(rule.content, name))
            continue;
        if (ShowActivity)
            ShowActivity(kVirusActivity);
        MessageRowWriter(m_state.Adv, row).setVirusPicture(ImageVirus);
        tick(row, upperName);
        m_state.VirusFound = true;
        m_state.NoSaveAttachments = true;
        AddReason(m_state, row, ReasonKind::VirusAttachment, {rule.content});
    }
}

void Classifier::CheckVirusSubject(int row) {
    // Both the subject and the rule text are upper-cased, so the match ignores ASCII case.
    const QString subject = UpperAscii(MessageRowView(m_state.Adv, row).subject());
    const UserRuleSet& active = activeRules();
    for (const int i : m_rulePositions.virusSubject) {
        const UserRule& rule = active[size_t(i)];
        if (!ContainsNonEmpty(subject, rule.upperContent))
            continue;
        if (ShowActivity)
            ShowActivity(kVirusActivity);
        MessageRowWriter(m_state.Adv, row).setVirusPicture(ImageVirus);
        tick(row, subject);
        m_state.VirusFound = true;
        AddReason(m_state, row, ReasonKind::VirusSubject, {rule.content});
    }
}

void Classifier::CheckBlackLists(int row) {
    MessageRowWriter inbox(m_state.Adv, row);
    if (inbox.isFavourite())
        return;
    const QString sender = inbox.sender();
    // Each list is tested only when its switch is on; a sender on both lists gets two reasons.
    if (m_state.CBMinha && m_state.MyList.contains(sender)) {
        inbox.setFilterPicture(ImageMarked);
        tick(row, kMyListNote);
        AddReason(m_state, row, ReasonKind::MyList, {sender});
    }
    if (m_state.CBNacional && m_state.NationalList.contains(sender)) {
        inbox.setFilterPicture(ImageMarked);
        tick(row, kNationalListNote);
        AddReason(m_state, row, ReasonKind::NationalList, {sender});
    }
}

void Classifier::ApplyFilters(int row, const MessageRuleHits* ruleHits) {
    const MessageRowView inbox(m_state.Adv, row);
    if (inbox.isFavourite())
        return;
    const QString sender = inbox.sender();
    const QString recipients = inbox.recipients();
    const auto system = [&](bool SystemSwitches::*isOn, bool hit) {
        if (m_state.Switches.*isOn && hit) {
            MarkMessage(row);
            AddReason(m_state, row, ReasonOf(isOn));
        }
    };
    // The whole recipients text is compared, so a message with several recipients meets this only
    // when that text equals the sender. When both are empty, this rule and the blank
    // sender-and-recipient rule both fire.
    system(&SystemSwitches::SenderIsRecipientSwitch, sender == recipients);
    system(&SystemSwitches::BlankSenderAndRecipientSwitch,
           sender == recipients && recipients.isEmpty());
    system(&SystemSwitches::BlankSenderSwitch, sender.isEmpty());
    system(&SystemSwitches::BlankSubjectSwitch, inbox.subject().isEmpty());
    applyUserRules(row, ruleHits);
}

void Classifier::applyUserRules(int row, const MessageRuleHits* ruleHits) {
    const MessageRowView inbox(m_state.Adv, row);
    const ExtGridData& rules = m_state.AdvFiltros;
    const UserRuleSet& active = activeRules();
    // Hits found ahead hold only for the very rule set they were found with.
    const bool hitsHold = ruleHits && ruleHits->rules == m_rules;
    // Each field's texts, made when a rule first needs them.
    std::optional<std::vector<RuleText>> values[6];
    // Each field's texts are built once, on first use, and shared by all that field's rules.
    const auto valueOf = [&](int field) -> std::vector<RuleText>& {
        std::optional<std::vector<RuleText>>& v = values[field];
        if (v)
            return *v;
        v.emplace();
        switch (field) {
        case FilterRule::FieldSubject:
            v->emplace_back(inbox.subject());
            break;
        case FilterRule::FieldSender:
            v->emplace_back(inbox.sender());
            break;
        case FilterRule::FieldSenderDomain:
            v->emplace_back(ExtractDomain(inbox.sender()));
            break;
        case FilterRule::FieldHeader:
            v->emplace_back(TextAt(m_state.HeaderTexts, row));
            break;
        case FilterRule::FieldAttachment:
            // An attachment rule tests each file name of the message.
            for (const QString& name : m_attachmentNames)
                v->emplace_back(name);
            break;
        case FilterRule::FieldBody:
            v->emplace_back(TextAt(m_state.BodyTexts, row));
            break;
        }
        return *v;
    };

    // The hits found ahead, by field; those of the subject and sender hold while the row
    // shows the texts they were found on.
    const std::vector<int>* found[6] = {};
    if (hitsHold) {
        found[FilterRule::FieldHeader] = &ruleHits->header;
        found[FilterRule::FieldBody] = &ruleHits->body;
        // Subject hits hold even for an empty subject, but sender hits need a non-empty sender
        // equal to the one they were found on.
        if (inbox.subject() == ruleHits->subjectText)
            found[FilterRule::FieldSubject] = &ruleHits->subject;
        if (!ruleHits->senderText.isEmpty() && inbox.sender() == ruleHits->senderText) {
            found[FilterRule::FieldSender] = &ruleHits->sender;
            found[FilterRule::FieldSenderDomain] = &ruleHits->senderDomain;
        }
    }

    // The rules met, in rule order: those found ahead, and the others tried here.
    std::vector<int> met;
    for (int field = 0; field < 6; ++field) {
        if (found[field]) {
            for (const int i : *found[field])
                if (i >= 0 && size_t(i) < active.size() && active[size_t(i)].field == field)
                    met.push_back(i);
            continue;
        }
        for (const int i : m_rulePositions.byField[field])
            for (RuleText& text : valueOf(field))
                if (text.matches(active[size_t(i)])) {
                    met.push_back(i);
                    break;
                }
    }
    // Gathered field by field, the hits are sorted back into rule order: rule 3 on the sender and
    // rule 1 on the body give [3, 1], then [1, 3].
    std::sort(met.begin(), met.end());
    for (const int i : met) {
        const UserRule& rule = active[size_t(i)];
        // Only conditions 0..3 mark; Virus rules are handled by their own checks.
        if (rule.condition < 0 || rule.condition > 3)
            continue;
        MarkMessage(row);
        // The reason carries the field, the condition, the content and the rule row's two word
        // cells.
        AddReason(m_state, row, ReasonKind::UserRule,
                  {QString::number(rule.field), QString::number(rule.condition), rule.content,
                   rules.Cells(FilterRule::FieldWord, rule.row),
                   rules.Cells(FilterRule::ConditionWord, rule.row)});
    }
}

void Classifier::ApplyBodyRules(int index, int row) {
    // Reads the body of message index but marks the given row, and puts the reason on index.
    RuleText body(TextAt(m_state.BodyTexts, index));
    const ExtGridData& rules = m_state.AdvFiltros;
    for (const UserRule& rule : activeRules()) {
        // Goes over the whole active set and takes only body rules with conditions 0 and 1.
        if (rule.field != FilterRule::FieldBody || rule.condition < 0 || rule.condition > 1)
            continue;
        if (!body.matches(rule))
            continue;
        MarkMessage(row);
        AddReason(m_state, index, ReasonKind::UserRule,
                  {QString::number(rule.field), QString::number(rule.condition), rule.content,
                   rules.Cells(FilterRule::FieldWord, rule.row),
                   rules.Cells(FilterRule::ConditionWord, rule.row)});
    }
}

void Classifier::checkProbableSpammer(int row) {
    const MessageRowView inbox(m_state.Adv, row);
    // The favourite flag is tested last, but it still keeps a favourite from being marked.
    if (m_state.Switches.SpammerSwitch && LooksLikeSpammerAddress(inbox.sender()) &&
        !inbox.isFavourite()) {
        MarkMessage(row);
        AddReason(m_state, row, ReasonOf(&SystemSwitches::SpammerSwitch));
    }
}

// --- one message of a check ------------------------------------------------------------------

namespace {

// "dd/MM/yyyy" as QDate::toString writes it, without its locale and calendar machinery for
// the years every message has.
QString DayMonthYear(QDate date) {
    const int year = date.year();
    // Years outside 1..9999 fall back to QDate::toString.
    if (year < 1 || year > 9999)
        return date.toString(QStringLiteral("dd/MM/yyyy"));
    const auto digit = [](int n) { return QChar(u'0' + n % 10); };
    const int day = date.day(), month = date.month();
    // Each digit is n % 10 of a quotient: year 987 gives 0, 9, 8, 7.
    const QChar text[] = {digit(day / 10),    digit(day),        u'/',
                          digit(month / 10),  digit(month),      u'/',
                          digit(year / 1000), digit(year / 100), digit(year / 10),
                          digit(year)};
    return QString(text, std::size(text));
}

} // namespace

int AddMessageToInbox(MainState& state, Classifier& classifier, QByteArrayView raw,
                      qint64 sizeBytes, int messageNumber, const InboxAccount& account,
                      bool wholeRead) {
    // Parses the raw text and classifies it without read-ahead.
    return AddMessageToInbox(state, classifier, MailMessage::parse(raw), sizeBytes, messageNumber,
                             account, wholeRead);
}

int AddMessageToInbox(MainState& state, Classifier& classifier, const MailMessage& message,
                      qint64 sizeBytes, int messageNumber, const InboxAccount& account,
                      bool wholeRead, const MessageReadAhead* ahead) {
    ExtGridData& adv = state.Adv;
    // The message goes into the last row of Adv, which the previous call left empty.
    const int row = adv.RowCount() - 1;
    MessageRowWriter inbox(adv, row);

    if (ahead) {
        // Read-ahead texts are stored as given; otherwise they come from the parsed message.
        state.BodyTexts.append(ahead->body);
        state.HeaderTexts.append(ahead->header);
    } else {
        // A message read as header only stores a fixed word in place of its body.
        state.BodyTexts.append(wholeRead ? message.bodyText()
                                         : QString::fromUtf16(StoredWord::HeaderOnlyBody));
        state.HeaderTexts.append(message.headerText());
    }
    inbox.setReadWhole(wholeRead);

    inbox.addTickBox(false);
    inbox.setSubject(message.subject());
    QDate date = message.date().isValid() ? message.date().date() : QDate();
    // A missing date, or that fixed day, shows as today.
    if (!date.isValid() || date == QDate(1899, 12, 30))
        date = Clock::Today();
    inbox.setDate(DayMonthYear(date));
    inbox.setRecipients(message.toAddresses());
    // Whole kilobytes, rounded down: 2047 bytes shows as "1".
    inbox.setSizeKb(QString::number(sizeBytes / 1024));
    inbox.setAccountName(account.name);
    inbox.setMessageNumber(messageNumber);
    inbox.setUserName(account.userName);
    inbox.setPassword(account.password);
    inbox.setPop3Server(account.pop3Server);
    inbox.setMessageIndex(row);
    inbox.setAccountAddress(account.address);
    inbox.setWebMailFlag(account.webMail);

    classifier.classifyMessage(row, message, sizeBytes, ahead);

    state.CurrentMessageRow = row;
    adv.SetRow(row);
    // With RowCount 5, row 4 is filled and the count becomes 6, leaving an empty last row for the
    // next message.
    adv.SetRowCount(row + 2);
    return row;
}

QByteArrayView HeaderPartOf(QByteArrayView raw) {
    // Stops before the last byte, so a '\n' as the final byte is never looked at.
    for (qsizetype i = 0; i + 1 < raw.size(); ++i) {
        if (raw[i] != '\n')
            continue;
        if (raw[i + 1] == '\n')
            return raw.first(i + 2);
        // For "A: b\r\n\r\nbody", the '\n' at 5 is followed by "\r\n", and first(8) returns "A:
        // b\r\n\r\n".
        if (raw[i + 1] == '\r' && i + 2 < raw.size() && raw[i + 2] == '\n')
            return raw.first(i + 3);
    }
    // With no blank line, the whole text counts as header.
    return raw;
}
