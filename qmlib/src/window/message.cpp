/*
 * Builds a message from its type, name and optional target pointer.
 */
#include "window/message.h"

TMessage::TMessage(int32_t type, str name, TWindow* target)
	: mType(type), mName(name), mTarget(target)
{
}

TMessage::~TMessage() = default;
