#pragma once

#include "ui/subclass/subclassengine.h"

#include <QObject>

namespace subclass {

// One message on its way through a widget's hooks. `event` is the Qt event it came from (null for
// a sent message); it reaches the widget at the bottom of the chain, at most once.
struct SubclassMessage {
    quint32 msg = 0;
    qint32 wParam = 0;
    qint32 lParam = 0;
    QEvent *event = nullptr;
    bool delivered = false;
    bool reachedWidget = false; // passed down every hook to the window's own handling
};

class SubclassChain;

struct SubclassEngine::Block {
    qint32 nesting = 0;                 // calls of the previous procedure under way through this block
    qint32 release = 0;                 // -1 once sc_UnSubclass scheduled the release
    QPointer<QWidget> hWnd;
    SubclassOwner *owner = nullptr;     // null: nothing to call
    std::shared_ptr<Block> previous;    // the hook below this one; null: the widget itself
    Table before;
    Table after;
    qint32 userValue = 0;
    SubclassChain *chain = nullptr;
};

// The hooks installed on one widget, as its single event filter (a child object of the widget,
// so it goes with it). The top hook runs first; each hook reaches the ones below it as its
// previous procedure.
class SubclassChain : public QObject
{
    Q_OBJECT
public:
    using Block = SubclassEngine::Block;

    // The widget's chain; with create, made and installed when the widget has none.
    static SubclassChain *of(QWidget *widget, bool create);

    void push(const std::shared_ptr<Block> &block);
    int count() const;
    // Runs the message from the top hook down and returns the window procedure's result.
    qint32 send(SubclassMessage &m);
    // The procedure that `block` replaced, without the nesting bookkeeping.
    qint32 callBelow(const std::shared_ptr<Block> &block, SubclassMessage &m);

    static QEvent *current() { return s_current; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit SubclassChain(QWidget *widget);
    qint32 run(const std::shared_ptr<Block> &block, SubclassMessage &m);
    qint32 callPrevious(const std::shared_ptr<Block> &block, SubclassMessage &m);
    qint32 deliver(SubclassMessage &m);
    void unlink(Block *block);
    int mapEvent(QEvent *event, SubclassMessage out[2]) const;

    QWidget *m_widget;
    std::shared_ptr<Block> m_top;
    static QEvent *s_current;
};

} // namespace subclass
