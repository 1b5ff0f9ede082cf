// ICU's word break alone over texts, with nothing counted: the floor of finding terms.
#pragma once

#include <QString>

#include <unicode/brkiter.h>

#include <memory>

class BareWordBreak {
public:
    BareWordBreak();
    ~BareWordBreak();
    bool isValid() const { return words_ != nullptr; }
    // The word boundaries of `text`.
    qint64 boundaries(const QString& text);

private:
    std::unique_ptr<icu::BreakIterator> words_;
};
