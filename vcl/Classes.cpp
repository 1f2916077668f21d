/*
 * Keeps the ownership tree of components and routes exceptions that escape handlers. A component
 * enters its owner's list when constructed and leaves it when destroyed, so deleting an owner
 * takes its whole subtree along.
 */
#include "vcl/Classes.h"

#include <QObject>

#include <algorithm>

namespace vcl {

namespace {
ExceptionHandler exceptionHandler = nullptr;
} // namespace

void SetExceptionHandler(ExceptionHandler handler) {
    exceptionHandler = handler;
}

void CallFromQt(const std::function<void()>& handler) {
    try {
        handler();
    } catch (...) {
        if (exceptionHandler == nullptr)
            throw;
        exceptionHandler(std::current_exception());
    }
}

// Converts message_, not the parameter, which has been moved from by then; this relies on message_
// being declared before utf8_.
Exception::Exception(QString message) : message_(std::move(message)), utf8_(message_.toUtf8()) {}

TComponent::TComponent(TComponent* Owner) : owner_(Owner) {
    if (owner_ != nullptr)
        owner_->components_.push_back(this);
}

TComponent::~TComponent() {
    // Done while components_ still exists, since each child's destructor calls back into Remove.
    DestroyComponents();
    if (owner_ != nullptr)
        owner_->Remove(this);
}

void TComponent::DestroyComponents() {
    while (!components_.empty()) {
        // The child's destructor removes it from the list.
        delete components_.back();
    }
}

void TComponent::Remove(TComponent* component) {
    const auto it = std::find(components_.begin(), components_.end(), component);
    if (it != components_.end())
        components_.erase(it);
}

void TComponent::SetName(const QString& name) {
    name_ = name;
    if (QObject* object = NamedObject())
        object->setObjectName(name);
}

} // namespace vcl
