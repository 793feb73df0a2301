#pragma once

// Class identity without the language's type information.
//
// Every class that takes part has a static ClassId(), a virtual GetTypeName() and a virtual
// IsKindOf(TClassId) that is true for the class's own id and its bases' ids. A class id is a
// token the size of a pointer: the address of one TClassInfo record per class, made the first
// time the class is asked for its id. Ids are never numbers standing in for code addresses.
//
// A class declares all three members, and optionally its factory, with one line at the top
// of its body:
//
//     class TAsset : public std::enable_shared_from_this<TAsset> {
//         QM_ROOT_CLASS(TAsset)
//     ...
//     class TTexture : public TAsset {
//         QM_CLASS(TTexture, TAsset)
//     ...
//     class TButton : public TLayeredWindow {
//         QM_CREATABLE_CLASS(TButton, TLayeredWindow)
//
// The macros leave the access at public. A creatable class also gets a static
// DynamicCreate() that returns a new default-constructed instance as a pointer to its
// family's root class (the one declared with QM_ROOT_CLASS or QM_CREATABLE_ROOT_CLASS).
// Scripts create such classes by type name: FindClass("TButton") gives the id, and
// id->Create<TWindow>() the new object.
//
// A class is registered under its type name the moment its id is first asked for, so code
// that looks classes up by name asks for the ids of the classes it offers first (the window
// manager does this when it registers its window types). A class whose identity does not fit
// the macros (an IsKindOf that skips a base, say) writes the three members by hand around a
// TClassInfo of its own.

class TClassInfo;
using TClassId = TClassInfo const*;

class TClassInfo {
public:
	// The factory as stored: a type-erased function pointer, converted back to
	// `TRoot* (*)()` only for the exact root type it was made for.
	using TAnyFactory = void (*)();

	// Registers the class under its name (the first class to claim a name keeps it; a second
	// one is logged and stays unfindable by name). name must outlive the program (a literal).
	TClassInfo(char const* name, TClassId base, TClassId root, TAnyFactory factory);
	// Unregisters the name, so that no lookup during shut-down finds a dead record.
	~TClassInfo();
	TClassInfo(TClassInfo const&) = delete;
	TClassInfo& operator=(TClassInfo const&) = delete;

	char const* GetName() const { return mName; }
	// Null for a root class.
	TClassId GetBase() const { return mBase; }
	// The root of the family; a root class is its own.
	TClassId GetRoot() const { return mRoot ? mRoot : this; }
	// True when id is this class or one of its bases.
	bool IsA(TClassId id) const;
	bool IsCreatable() const { return mFactory != nullptr; }

	// A new default-constructed instance, or null when the class is not creatable or TRoot
	// is not the root of its family (so a factory is only ever called through its own type).
	template <class TRoot>
	TRoot* Create() const
	{
		if (mFactory == nullptr || GetRoot() != TRoot::ClassId())
			return nullptr;
		return reinterpret_cast<TRoot* (*)()>(mFactory)();
	}

private:
	char const* mName;
	TClassId mBase;
	TClassId mRoot;
	TAnyFactory mFactory;
};

// The class registered under the type name, or null. Case-sensitive.
TClassId FindClass(char const* name);

// Implementation of the declaration macros below.
namespace classid_detail {

template <class TClass, class TRoot>
TRoot* New()
{
	return new TClass;
}

template <class TClass, class TRoot, bool kCreatable>
TClassInfo::TAnyFactory Factory()
{
	if constexpr (kCreatable)
		return reinterpret_cast<TClassInfo::TAnyFactory>(&New<TClass, TRoot>);
	else
		return nullptr;
}

} // namespace classid_detail

#define QM_CLASS_IDENTITY_(Class, BaseId, RootId, kCreatable, Virtual, Override)              \
public:                                                                                       \
	static TClassId ClassId()                                                                 \
	{                                                                                         \
		static TClassInfo const sInfo(#Class, BaseId, RootId,                                 \
		                              classid_detail::Factory<Class, TClassRoot, kCreatable>()); \
		return &sInfo;                                                                        \
	}                                                                                         \
	Virtual char const* GetTypeName() const Override { return #Class; }                      \
	Virtual bool IsKindOf(TClassId id) const Override { return ClassId()->IsA(id); }

#define QM_ROOT_CLASS_(Class, kCreatable)                                                     \
public:                                                                                       \
	using TClassRoot = Class;                                                                 \
	QM_CLASS_IDENTITY_(Class, nullptr, nullptr, kCreatable, virtual, )

#define QM_CLASS_(Class, Base, kCreatable)                                                    \
	QM_CLASS_IDENTITY_(Class, Base::ClassId(), Base::ClassId()->GetRoot(), kCreatable, ,      \
	                   override)

#define QM_CREATABLE_MEMBER_(Class)                                                           \
	static TClassRoot* DynamicCreate() { return classid_detail::New<Class, TClassRoot>(); }

// The root of a family of classes, not creatable by name.
#define QM_ROOT_CLASS(Class) QM_ROOT_CLASS_(Class, false)
// The root of a family, creatable by name.
#define QM_CREATABLE_ROOT_CLASS(Class)                                                        \
	QM_ROOT_CLASS_(Class, true)                                                               \
	QM_CREATABLE_MEMBER_(Class)
// A class derived from Base (which declared its own identity), not creatable by name.
#define QM_CLASS(Class, Base) QM_CLASS_(Class, Base, false)
// A class derived from Base, creatable by name.
#define QM_CREATABLE_CLASS(Class, Base)                                                       \
	QM_CLASS_(Class, Base, true)                                                              \
	QM_CREATABLE_MEMBER_(Class)
