// Form1: the start of a collection run, from the link to the rating page in Text3.
#include "shell/MainWindow.h"

#include "collect/ItemPage.h"
#include "collect/Links.h"
#include "collect/Messages.h"
#include "net/Fetch.h"
#include "net/FetchError.h"
#include "net/Hosts.h"
#include "net/Inet.h"
#include "shell/MessageBox.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

// Creates Inet1, which the window owns, and wires the two steps of a start: Command1_Click fetches
// the item page into Text2, and Text2_Change carries on from there to fetch the rating page into
// Text3.
void Form1::connectRun() {
    Inet1 = new Inet(this);
    Inet1->setObjectName(QStringLiteral("Inet1"));
    connect(Command1, &QPushButton::clicked, this, &Form1::Command1_Click);
    connect(Text2, &PageBox::changed, this, &Form1::Text2_Change);
}

// Waits with fetch::Wait::EventsFlow, so events keep running during the wait. A FetchError is not
// caught here; both callers catch it and treat it as an empty reply.
QString Form1::GetBody(QString address) {
    return fetch::get(address, {{"If-Modified-Since", "0"}}, fetch::Wait::EventsFlow).body;
}

// The status and the unlocked input are set before the modal warning, so the window is already
// usable behind the box.
void Form1::stopRun(const QString& message, const QString& status) {
    setStatusText(status);
    Command1->setEnabled(true);
    Text1->setEnabled(true);
    MessageBox::show(this, texts::MessageTitle, message, MessageBox::Icon::Warning);
}

void Form1::Command1_Click() {
    const QString link = Text1->text();
    const links::Intake intake = links::checkLink(link, hosts::taobaoHost(), hosts::tmallHost());
    if (intake.refusal) {
        // Refusals other than EmptyLink and BadAddress all get the NoItemId message.
        const QString text = *intake.refusal == links::Refusal::EmptyLink    ? texts::EmptyLink
                             : *intake.refusal == links::Refusal::BadAddress ? texts::BadAddress
                                                                             : texts::NoItemId;
        MessageBox::show(this, texts::MessageTitle, text, MessageBox::Icon::Information);
        return;
    }

    // Clears the previous collection, including ItemId, and locks the link box and button so a
    // second start cannot begin while this fetch waits.
    csh();
    Command1->setEnabled(false);
    Text1->setEnabled(false);
    // The intake's fetch path picks both the fetcher and the status text: the GetBody path shows
    // the Taobao text, and the Inet1 path shows the Tmall text.
    const bool getBody = intake.path == links::FetchPath::GetBody;
    setStatusText(getBody ? texts::StatusTaobaoItem : texts::StatusTmallItem);
    ItemId = intake.itemId;

    // The window may go away while GetBody lets events through.
    QPointer<Form1> self(this);
    QString page;
    try {
        page = getBody ? GetBody(link) : Inet1->OpenURL(link);
    } catch (const FetchError&) {
    }
    if (!self)
        return;
    // A failed fetch and an empty body end the same way, keeping whatever collection was already
    // shown.
    if (page.isEmpty()) {
        stopRun(texts::ItemPageFailed, texts::StatusItemPageFailed);
        return;
    }
    // Text2_Change, connected to Text2's changed signal, continues from the page stored here.
    Text2->setText(page);
}

void Form1::Text2_Change() {
    const QString page = Text2->text();
    if (page.isEmpty())
        return;
    // The market is read again from the link box, because the box may have changed since
    // Command1_Click checked it.
    const std::optional<links::Market> market =
        links::marketOf(Text1->text(), hosts::taobaoHost(), hosts::tmallHost());
    if (!market) {
        // The link box was emptied while the item page was on its way.
        Command1->setEnabled(true);
        Text1->setEnabled(true);
        return;
    }

    // When no piece is found, the previous SellerPiece stays, and SellerId is derived from it.
    if (std::optional<QString> piece = itempage::SellerPiece(page, *market))
        SellerPiece = *piece;
    SellerId = itempage::SellerId(SellerPiece, *market);
    if (std::optional<QString> piece = itempage::TitlePiece(page))
        TitlePiece = *piece;
    ItemTitle = itempage::ItemTitle(TitlePiece);

    // The address also carries the page box's text, so the run starts at that page.
    const QString address =
        itempage::ratingAddress(*market, hosts::rateHost(), SellerId, ItemId, Text6->text());
    QPointer<Form1> self(this);
    QString ratings;
    try {
        ratings = GetBody(address);
    } catch (const FetchError&) {
    }
    if (!self)
        return;
    if (ratings.isEmpty()) {
        stopRun(texts::RatingPageFailed, texts::StatusRatingPageFailed);
        return;
    }
    // Unlike a failed fetch, a refused page also clears the collection before stopping.
    if (itempage::isRefusal(ratings)) {
        csh();
        stopRun(texts::AccessRefused, texts::StatusAccessRefused);
        return;
    }
    Text3->setText(ratings);
}
