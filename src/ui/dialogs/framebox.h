#pragma once

#include <QGroupBox>

namespace dialogs {

// The platform's group frame: an etched border whose top edge runs through the middle of the
// caption, the caption near the left end of that edge, on the frame's own ground. The
// controls inside are placed from the frame's outer top-left corner, so nothing of the caption
// moves them.
class FrameBox : public QGroupBox
{
    Q_OBJECT
public:
    explicit FrameBox(QWidget *parent = nullptr);

    // Where the caption's text starts and where the top edge runs, in the frame's pixels.
    static constexpr int kCaptionLeft = 8;
    int borderTop() const;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace dialogs
