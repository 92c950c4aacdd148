#pragma once
// A caption that carries on the sentence of the caption before it: its first line starts where
// that caption's text ends, its further lines at its own left edge, so that two captions read
// as one paragraph.

#include <QLabel>

class QTextLayout;

namespace velmora {

class ContinuedCaption : public QLabel {
public:
    explicit ContinuedCaption(const QString& text, QWidget* parent = nullptr);

    // Where the first line starts, in pixels from the left edge: the width of the text before it.
    void SetFirstLineIndent(int pixels);
    int FirstLineIndent() const { return firstLineIndent_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Breaks the text into lines between words for a width; returns the height they take.
    qreal LayOut(QTextLayout& layout, qreal width) const;

    int firstLineIndent_ = 0;
};

}  // namespace velmora
