#pragma once

#include <QByteArray>
#include <QPointer>
#include <QString>

#include <exception>
#include <functional>
#include <vector>

class QObject;

namespace vcl {

// The root of every component; handlers receive the component that raised
// the event as a TObject*.
class TObject {
public:
    TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;
    virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject* Sender)>;

// Binds a handler method of a form to an event: OnClick = Handler(this, &TForm1::Button1Click).
template <typename T> TNotifyEvent Handler(T* target, void (T::*method)(TObject*)) {
    return [target, method](TObject* Sender) { (target->*method)(Sender); };
}

// Runs a handler that Qt calls (a click, a shortcut, a change of selection).
// What escapes it goes to the exception handler right here: Qt's own frames
// are not built to be unwound, and an exception passing through them leaks
// what they hold. Without a handler the exception goes on to the caller.
void CallFromQt(const std::function<void()>& handler);

// Where CallFromQt sends what escapes a handler: the application object sets
// itself while it exists, and nullptr when it goes.
using ExceptionHandler = void (*)(std::exception_ptr error);
void SetExceptionHandler(ExceptionHandler handler);

// The exception the application shows with its standard display.
class Exception : public std::exception {
public:
    explicit Exception(QString message);
    const QString& Message() const { return message_; }
    const char* what() const noexcept override { return utf8_.constData(); }

private:
    QString message_;
    QByteArray utf8_;
};

// A named object with an owner. An owner destroys what it owns, newest first,
// before itself. A component's Name is also the objectName of the Qt object it
// wraps, so tests and accessibility tools find it by that name.
class TComponent : public TObject {
public:
    explicit TComponent(TComponent* Owner);
    ~TComponent() override;

    TComponent* Owner() const { return owner_; }
    const std::vector<TComponent*>& Components() const { return components_; }

    const QString& Name() const { return name_; }
    void SetName(const QString& name);

protected:
    // The Qt object that carries the name (nullptr while there is none).
    virtual QObject* NamedObject() const { return nullptr; }
    // Destroys the owned components now; wrappers call it before deleting their
    // Qt object, so children go before their parent widget.
    void DestroyComponents();

private:
    void Remove(TComponent* component);

    TComponent* owner_;
    std::vector<TComponent*> components_;
    QString name_;
};

} // namespace vcl
