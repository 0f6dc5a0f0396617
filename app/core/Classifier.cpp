#include "Classifier.h"
#include "RowViews.h"
#include "StoredWords.h"

#include "AppPaths.h"
#include "Clock.h"
#include "MailText.h"
#include "Reasons.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <optional>

namespace {

const QString kTicked = QString::fromUtf16(StoredWord::Ticked);
const QString kFavouriteNote = QString::fromUtf16(StoredWord::Favourite);
const QString kRuleNote = QString::fromUtf16(StoredWord::MarkedByRule);
const QString kDomainNote = QString::fromUtf16(StoredWord::MarkedByDomain);
const QString kMyListNote = QString::fromUtf16(StoredWord::MarkedByMyList);
const QString kNationalListNote = QString::fromUtf16(StoredWord::MarkedByNationalList);
const QString kFavouriteSenderPrefix = QString::fromUtf16(StoredWord::FavouriteSenderPrefix);

// An index cell of a rule: an unreadable text (a damaged rule file) is no index at all, so the
// rule matches nothing instead of ending the check.
int IndexCell(const ExtGridData& grid, int col, int row) {
    bool ok = false;
    const int value = grid.Cells(col, row).trimmed().toInt(&ok);
    return ok ? value : -1;
}

QString TextAt(const CompactTextList& list, int index) {
    return index >= 0 && index < list.size() ? list.at(index) : QString();
}

} // namespace

Classifier::Classifier(MainState& state, QString attachsDir)
    : m_state(state), m_attachsDir(attachsDir.isEmpty() ? AppPaths::AttachsDir() : attachsDir),
      m_attachments(m_attachsDir), m_ruleWatch(this) {
    if (!m_attachsDir.endsWith(QLatin1Char('/')))
        m_attachsDir += QLatin1Char('/');
    m_state.AdvFiltros.AddListener(&m_ruleWatch);
}

Classifier::~Classifier() {
    m_state.AdvFiltros.RemoveListener(&m_ruleWatch);
}

const UserRuleSet& Classifier::ActiveRules() {
    const ExtGridData& rules = m_state.AdvFiltros;
    // Changes made inside an open update are not announced yet: read the grid again then.
    if (m_rules && m_rulesValid && !rules.Updating())
        return *m_rules;
    auto active = std::make_shared<UserRuleSet>();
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
        if (rule.field >= 0 && rule.field <= 5 && rule.condition >= 0 && rule.condition <= 3)
            positions.byField[rule.field].push_back(int(i));
        else if (rule.condition == FilterRule::Virus && rule.field == FilterRule::FieldSubject)
            positions.virusSubject.push_back(int(i));
        else if (rule.condition == FilterRule::Virus && rule.field == FilterRule::FieldAttachment)
            positions.virusName.push_back(int(i));
    }
    m_rules = std::move(active);
    m_rulePositions = std::move(positions);
    m_rulesValid = true;
    return *m_rules;
}

std::shared_ptr<const UserRuleSet> Classifier::RuleSnapshot() {
    ActiveRules();
    return m_rules;
}

void Classifier::ClassifyMessage(int row, const MailMessage& message, qint64 sizeBytes,
                                 const MessageReadAhead* ahead) {
    ExtGridData& adv = m_state.Adv;
    m_attachmentNames.clear();

    if (sizeBytes > kSizeWarningBytes && m_state.MessageSizeSwitch) {
        AddReason(m_state, row, ReasonKind::SizeWarning);
        adv.SetCellImage(MessageRow::FilterImage, row, ImageSize, 0, 0);
    }

    ParseHeader(row, ahead ? &ahead->headerFields : nullptr);

    QString sender = ExtractAddress(message.senderAddress());
    if (sender.isEmpty()) {
        sender = adv.Cells(MessageRow::FromHeader, row);
        if (sender.isEmpty())
            sender = adv.Cells(MessageRow::ReturnPath, row);
    }
    adv.SetCells(MessageRow::Sender, row, sender);

    if (IsFavoriteSender(sender, row))
        adv.SetCells(MessageRow::FavouriteNote, row, kFavouriteNote);
    if (IsFavoriteSubject(adv.Cells(MessageRow::Subject, row), row))
        adv.SetCells(MessageRow::FavouriteNote, row, kFavouriteNote);

    CheckDomains(row);
    SaveAttachments(row, row, message, false, ahead);
    CheckVirusSubject(row);
    CheckBlackLists(row);
    ApplyFilters(row, ahead ? &ahead->ruleHits : nullptr);
    CheckProbableSpammer(row);
}

void Classifier::Tick(int row, const QString& note) {
    ExtGridData& adv = m_state.Adv;
    const bool counted = !adv.CellIsEmpty(MessageRow::MarkNote, row);
    adv.SetCells(MessageRow::MarkNote, row, note);
    adv.SetCells(MessageRow::Tick, row, kTicked);
    if (!counted) {
        ++m_state.MarkedCount;
        if (MessageMarked)
            MessageMarked(row);
    }
}

void Classifier::MarkMessage(int row) {
    m_state.Adv.SetCellImage(MessageRow::FilterImage, row, ImageMarked, 0, 0);
    Tick(row, kRuleNote);
}

void Classifier::ParseHeader(int row, const HeaderFields* fields) {
    ExtGridData& adv = m_state.Adv;
    adv.SetCellImage(MessageRow::ReadState, row, ImageRead, 0, 0);
    adv.SetCells(MessageRow::AttachmentNote, row, QString());
    const HeaderFields f = fields ? *fields : ParseHeaderFields(TextAt(m_state.HeaderTexts, row));
    if (f.xMailer)
        adv.SetCells(MessageRow::XMailer, row, *f.xMailer);
    if (f.returnPath)
        adv.SetCells(MessageRow::ReturnPath, row, *f.returnPath);
    if (f.replyTo)
        adv.SetCells(MessageRow::ReplyTo, row, *f.replyTo);
    if (f.deliveredTo)
        adv.SetCells(MessageRow::DeliveredTo, row, *f.deliveredTo);
    if (f.from)
        adv.SetCells(MessageRow::FromHeader, row, *f.from);
}

bool Classifier::IsFavoriteSender(const QString& sender, int row) {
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
        if (ContainsNonEmpty(
                upper, UpperAscii(QStringView(item).mid(StoredWord::FavouritePrefixLength)))) {
            found = true;
            AddReason(m_state, row, ReasonKind::FavouriteSubject, {upper});
        }
    }
    return found;
}

void Classifier::CheckDomains(int row) {
    ExtGridData& adv = m_state.Adv;
    if (!adv.CellIsEmpty(MessageRow::FavouriteNote, row))
        return;
    QString recipients = adv.Cells(MessageRow::Recipients, row);
    if (recipients.isEmpty())
        recipients = ExtractAddress(adv.Cells(MessageRow::DeliveredTo, row));
    const QString accountAddress = adv.Cells(MessageRow::AccountAddress, row);

    const QString replyTo = adv.Cells(MessageRow::ReplyTo, row);
    const QString sender = adv.Cells(MessageRow::Sender, row);
    if (m_state.ReplyToDomainSwitch && !replyTo.isEmpty() && !sender.isEmpty()) {
        const QString d1 = UpperAscii(ExtractDomain(replyTo));
        const QString d2 = UpperAscii(ExtractDomain(sender));
        if (d1 != d2) {
            MarkMessage(row);
            AddReason(m_state, row, ReasonKind::ReplyToDomain, {d1, d2});
        }
    }

    if (m_state.RecipientDomainSwitch) {
        // The rule holds only when no recipient shares the account's domain. Without any
        // recipient address the empty domain is compared, as a single recipient would be.
        const QString accountDomain = UpperAscii(ExtractDomain(accountAddress));
        const QStringList domains = RecipientDomains(recipients);
        const bool differs =
            domains.isEmpty() ? !accountDomain.isEmpty() : !domains.contains(accountDomain);
        const QString firstDomain = domains.isEmpty() ? QString() : domains.first();
        if (differs) {
            adv.SetCellImage(MessageRow::FilterImage, row, ImageMarked, 0, 0);
            Tick(row, kDomainNote);
            AddReason(m_state, row, ReasonKind::RecipientDomain, {accountDomain, firstDomain});
        }
    }
}

void Classifier::NoteAttachment(int index, int n, const QString& relativePath, bool onDemand) {
    ExtGridData& grid = m_state.AdvAnexos;
    const int row = onDemand ? index : grid.RowCount() - 1;
    if (n >= grid.ColCount())
        grid.SetColCount(std::min(n + 1, ExtGridData::MaxColCount));
    grid.SetCells(n, row, relativePath);
}

void Classifier::ClearAttachmentFolders() {
    m_attachments.ClearMessageFolders();
}

void Classifier::SaveAttachments(int index, int row, const MailMessage& message, bool onDemand,
                                 const MessageReadAhead* ahead) {
    ExtGridData& adv = m_state.Adv;
    const auto& parts = message.parts();
    const auto isHtmlText = [&](qsizetype i) {
        if (ahead && size_t(i) < ahead->htmlParts.size())
            return bool(ahead->htmlParts[size_t(i)]);
        return parts[i].kind == MessagePart::Kind::Text && HoldsHtmlTag(parts[i].text);
    };
    // The copies of the message's HTML texts take their names first, so that an attachment
    // named like one of them gets a name of its own instead of replacing it.
    AttachmentStore::MessageFolder folder(m_attachments, index);
    const bool writeElsewhere = WriteElsewhere && !onDemand;
    std::vector<AttachmentWriter::File> elsewhere;
    QStringList bodyCopyNames;
    for (qsizetype i = 0; i < parts.size(); ++i)
        if (isHtmlText(i))
            bodyCopyNames.append(folder.TakeName(QString::number(index) + QStringLiteral(".html")));

    int n = -1;
    qsizetype bodyCopies = 0;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const MessagePart& part = parts[i];
        QString name, text;
        QByteArray bytes;
        if (part.kind == MessagePart::Kind::Attachment) {
            const QString fileName = WithoutBidiControls(part.fileName);
            m_attachmentNames.append(fileName);
            ++n;
            CheckVirusAttachmentName(fileName, row);
            name = folder.TakeName(SafeAttachmentName(fileName));
            if (!m_state.NoSaveAttachments)
                bytes = part.content;
            adv.SetCellImage(MessageRow::ReadState, row, ImageAttachments, 0, 0);
            adv.SetCells(MessageRow::AttachmentNote, row,
                         QString::fromUtf16(StoredWord::Attachment));
        } else {
            if (!ahead && index >= 0 && index < m_state.BodyTexts.size())
                m_state.BodyTexts.set(index, BoundedBodyText(part.text));
            if (!isHtmlText(i))
                continue;
            name = bodyCopyNames.at(bodyCopies++);
            ++n;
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
            else if (!folder.Write(name, bytes))
                AddReason(m_state, index, ReasonKind::AttachmentNotSaved, {name});
        }
        if (n < ExtGridData::MaxColCount)
            NoteAttachment(index, n, QString::number(index) + QLatin1Char('/') + name, onDemand);
    }
    m_state.AdvAnexos.SetRowCount(m_state.AdvAnexos.RowCount() + 1);
    if (!elsewhere.empty())
        WriteElsewhere(index, std::move(elsewhere));

    // Parts past the limits were not looked at: one of them may be what a virus rule seeks.
    if (message.partsTruncated()) {
        MarkMessage(row);
        AddReason(m_state, index, ReasonKind::StructureTooComplex);
    }
}

void Classifier::NoteAttachmentsNotSaved(int index, const QStringList& names) {
    for (const QString& name : names)
        AddReason(m_state, index, ReasonKind::AttachmentNotSaved, {name});
}

void Classifier::CheckVirusAttachmentName(const QString& name, int row) {
    m_state.NoSaveAttachments = false;
    const QString upperName = UpperAscii(name);
    const UserRuleSet& active = ActiveRules();
    for (const int i : m_rulePositions.virusName) {
        const UserRule& rule = active[size_t(i)];
        if (!IsVirusFileName(rule.content, name))
            continue;
        if (ShowActivity)
            ShowActivity(kVirusActivity);
        m_state.Adv.SetCellImage(MessageRow::VirusImage, row, ImageVirus, 0, 0);
        Tick(row, upperName);
        m_state.VirusFound = true;
        m_state.NoSaveAttachments = true;
        AddReason(m_state, row, ReasonKind::VirusAttachment, {rule.content});
    }
}

void Classifier::CheckVirusSubject(int row) {
    const QString subject = UpperAscii(m_state.Adv.Cells(MessageRow::Subject, row));
    const UserRuleSet& active = ActiveRules();
    for (const int i : m_rulePositions.virusSubject) {
        const UserRule& rule = active[size_t(i)];
        if (!ContainsNonEmpty(subject, rule.upperContent))
            continue;
        if (ShowActivity)
            ShowActivity(kVirusActivity);
        m_state.Adv.SetCellImage(MessageRow::VirusImage, row, ImageVirus, 0, 0);
        Tick(row, subject);
        m_state.VirusFound = true;
        AddReason(m_state, row, ReasonKind::VirusSubject, {rule.content});
    }
}

void Classifier::CheckBlackLists(int row) {
    ExtGridData& adv = m_state.Adv;
    if (!adv.CellIsEmpty(MessageRow::FavouriteNote, row))
        return;
    const QString sender = adv.Cells(MessageRow::Sender, row);
    if (m_state.CBMinha && m_state.MyList.contains(sender)) {
        adv.SetCellImage(MessageRow::FilterImage, row, ImageMarked, 0, 0);
        Tick(row, kMyListNote);
        AddReason(m_state, row, ReasonKind::MyList, {sender});
    }
    if (m_state.CBNacional && m_state.NationalList.contains(sender)) {
        adv.SetCellImage(MessageRow::FilterImage, row, ImageMarked, 0, 0);
        Tick(row, kNationalListNote);
        AddReason(m_state, row, ReasonKind::NationalList, {sender});
    }
}

void Classifier::ApplyFilters(int row, const MessageRuleHits* ruleHits) {
    const ExtGridData& adv = m_state.Adv;
    if (!adv.CellIsEmpty(MessageRow::FavouriteNote, row))
        return;
    const QString sender = adv.Cells(MessageRow::Sender, row);
    const QString recipients = adv.Cells(MessageRow::Recipients, row);
    const auto system = [&](bool on, bool test, ReasonKind kind) {
        if (on && test) {
            MarkMessage(row);
            AddReason(m_state, row, kind);
        }
    };
    system(m_state.SenderIsRecipientSwitch, sender == recipients, ReasonKind::SenderIsRecipient);
    system(m_state.BlankSenderAndRecipientSwitch, sender == recipients && recipients.isEmpty(),
           ReasonKind::BlankSenderAndRecipient);
    system(m_state.BlankSenderSwitch, sender.isEmpty(), ReasonKind::BlankSender);
    system(m_state.BlankSubjectSwitch, adv.CellIsEmpty(MessageRow::Subject, row),
           ReasonKind::BlankSubject);
    ApplyUserRules(row, ruleHits);
}

void Classifier::ApplyUserRules(int row, const MessageRuleHits* ruleHits) {
    const ExtGridData& adv = m_state.Adv;
    const ExtGridData& rules = m_state.AdvFiltros;
    const UserRuleSet& active = ActiveRules();
    // Hits found ahead hold only for the very rule set they were found with.
    const bool hitsHold = ruleHits && ruleHits->rules == m_rules;
    // Each field's texts, made when a rule first needs them.
    std::optional<std::vector<RuleText>> values[6];
    const auto valueOf = [&](int field) -> std::vector<RuleText>& {
        std::optional<std::vector<RuleText>>& v = values[field];
        if (v)
            return *v;
        v.emplace();
        switch (field) {
        case FilterRule::FieldSubject:
            v->emplace_back(adv.Cells(MessageRow::Subject, row));
            break;
        case FilterRule::FieldSender:
            v->emplace_back(adv.Cells(MessageRow::Sender, row));
            break;
        case FilterRule::FieldSenderDomain:
            v->emplace_back(ExtractDomain(adv.Cells(MessageRow::Sender, row)));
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
        if (adv.Cells(MessageRow::Subject, row) == ruleHits->subjectText)
            found[FilterRule::FieldSubject] = &ruleHits->subject;
        if (!ruleHits->senderText.isEmpty() &&
            adv.Cells(MessageRow::Sender, row) == ruleHits->senderText) {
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
    std::sort(met.begin(), met.end());
    for (const int i : met) {
        const UserRule& rule = active[size_t(i)];
        if (rule.condition < 0 || rule.condition > 3)
            continue;
        MarkMessage(row);
        AddReason(m_state, row, ReasonKind::UserRule,
                  {QString::number(rule.field), QString::number(rule.condition), rule.content,
                   rules.Cells(FilterRule::FieldWord, rule.row),
                   rules.Cells(FilterRule::ConditionWord, rule.row)});
    }
}

void Classifier::ApplyBodyRules(int index, int row) {
    RuleText body(TextAt(m_state.BodyTexts, index));
    const ExtGridData& rules = m_state.AdvFiltros;
    for (const UserRule& rule : ActiveRules()) {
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

void Classifier::CheckProbableSpammer(int row) {
    const ExtGridData& adv = m_state.Adv;
    if (m_state.SpammerSwitch && LooksLikeSpammerAddress(adv.Cells(MessageRow::Sender, row)) &&
        adv.Cells(MessageRow::FavouriteNote, row) != kFavouriteNote) {
        MarkMessage(row);
        AddReason(m_state, row, ReasonKind::ProbableSpammer);
    }
}

// --- one message of a check ------------------------------------------------------------------

namespace {

// "dd/MM/yyyy" as QDate::toString writes it, without its locale and calendar machinery for
// the years every message has.
QString DayMonthYear(QDate date) {
    const int year = date.year();
    if (year < 1 || year > 9999)
        return date.toString(QStringLiteral("dd/MM/yyyy"));
    const auto digit = [](int n) { return QChar(u'0' + n % 10); };
    const int day = date.day(), month = date.month();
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
    return AddMessageToInbox(state, classifier, MailMessage::parse(raw), sizeBytes, messageNumber,
                             account, wholeRead);
}

int AddMessageToInbox(MainState& state, Classifier& classifier, const MailMessage& message,
                      qint64 sizeBytes, int messageNumber, const InboxAccount& account,
                      bool wholeRead, const MessageReadAhead* ahead) {
    ExtGridData& adv = state.Adv;
    const int row = adv.RowCount() - 1;

    if (ahead) {
        state.BodyTexts.append(ahead->body);
        state.HeaderTexts.append(ahead->header);
    } else {
        state.BodyTexts.append(wholeRead ? message.bodyText()
                                         : QString::fromUtf16(StoredWord::HeaderOnlyBody));
        state.HeaderTexts.append(message.headerText());
    }
    adv.SetCells(MessageRow::WholeRead, row,
                 wholeRead ? QString::fromUtf16(StoredWord::WholeRead) : QString());

    adv.AddCheckBox(MessageRow::Tick, row, false, true);
    adv.SetCells(MessageRow::Subject, row, message.subject());
    QDate date = message.date().isValid() ? message.date().date() : QDate();
    if (!date.isValid() || date == QDate(1899, 12, 30))
        date = Clock::Today();
    adv.SetCells(MessageRow::Date, row, DayMonthYear(date));
    adv.SetCells(MessageRow::Recipients, row, message.toAddresses());
    adv.SetCells(MessageRow::SizeKb, row, QString::number(sizeBytes / 1024));
    adv.SetCells(MessageRow::AccountName, row, account.name);
    adv.SetCellAsInteger(MessageRow::MessageNumber, row, messageNumber);
    adv.SetCells(MessageRow::UserName, row, account.userName);
    adv.SetCells(MessageRow::Password, row, account.password);
    adv.SetCells(MessageRow::Pop3Server, row, account.pop3Server);
    adv.SetCellAsInteger(MessageRow::MessageIndex, row, row);
    adv.SetCells(MessageRow::AccountAddress, row, account.address);
    adv.SetCells(MessageRow::WebMail, row, account.webMail);

    classifier.ClassifyMessage(row, message, sizeBytes, ahead);

    state.CurrentMessageRow = row;
    adv.SetRow(row);
    adv.SetRowCount(row + 2);
    return row;
}

QByteArrayView HeaderPartOf(QByteArrayView raw) {
    for (qsizetype i = 0; i + 1 < raw.size(); ++i) {
        if (raw[i] != '\n')
            continue;
        if (raw[i + 1] == '\n')
            return raw.first(i + 2);
        if (raw[i + 1] == '\r' && i + 2 < raw.size() && raw[i + 2] == '\n')
            return raw.first(i + 3);
    }
    return raw;
}
