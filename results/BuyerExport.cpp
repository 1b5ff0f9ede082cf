#include "results/BuyerExport.h"

#include <QStringEncoder>

namespace buyerexport {

Block block(const QString& buyerNames, const QStringList& nicks, bool clearFirst) {
    Block out;
    if (!clearFirst)
        out.gathered = buyerNames;
    for (const QString& nick : nicks)
        out.gathered += QStringLiteral("\r\n") + nick;
    out.buyerNames = QString(out.gathered).remove(u'"');
    // GB18030 gives GBK's bytes for every GBK character and can write every other one.
    QStringEncoder encoder("GB18030");
    out.bytes = encoder.encode(out.buyerNames + QStringLiteral("\r\n"));
    return out;
}

} // namespace buyerexport
