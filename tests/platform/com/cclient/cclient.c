/* A client of the runtime written in plain C, as any language with a C foreign-function interface
   would use it: its own declarations of the types and interfaces (structs whose first member is
   the vtable pointer), the runtime's API bound by its plain names. It creates the icon class by
   its ProgID, calls GetIcon through the vtable and through IDispatch, reads the error of a bad
   index through the thread's error information, releases everything and asks the icon library
   whether it can be unloaded now.

   It prints "name=value" lines (result codes as 0x%08X) and exits 0 only when every step gave the
   expected answer; the test that starts it checks the lines and compares the sizes it prints with
   the runtime's own. */
#define _GNU_SOURCE /* dladdr */
#include <dlfcn.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <uchar.h>

typedef int32_t HRESULT;
typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef uint32_t ULONG;
typedef int32_t LONG;
typedef unsigned int UINT;
typedef int BOOL;
typedef char16_t OLECHAR;
typedef OLECHAR* BSTR;
typedef uint16_t VARTYPE;
typedef LONG DISPID;
typedef DWORD LCID;

#define S_OK ((HRESULT)0)
#define S_FALSE ((HRESULT)1)
#define DISP_E_BADINDEX ((HRESULT)0x8002000B)
#define CLSCTX_INPROC_SERVER 1u
#define DISPATCH_METHOD ((WORD)1)
#define LOCALE_USER_DEFAULT ((LCID)0x400)
#define VT_EMPTY ((VARTYPE)0)
#define VT_I2 ((VARTYPE)2)
#define VT_DISPATCH ((VARTYPE)9)

typedef struct GUID {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
} GUID;
typedef GUID IID;
typedef GUID CLSID;

typedef struct DECIMAL {
    WORD wReserved;
    BYTE scale;
    BYTE sign;
    ULONG Hi32;
    uint64_t Lo64;
} DECIMAL;

typedef struct IUnknown IUnknown;
typedef struct IDispatch IDispatch;

/* Type and three reserved words, then the value; a DECIMAL overlays the whole start. */
typedef struct VARIANT {
    union {
        struct {
            VARTYPE vt;
            WORD wReserved1;
            WORD wReserved2;
            WORD wReserved3;
            union {
                int64_t llVal;
                LONG lVal;
                short iVal;
                double dblVal;
                BSTR bstrVal;
                IUnknown* punkVal;
                IDispatch* pdispVal;
                void* byref;
                struct {
                    void* pvRecord;
                    void* pRecInfo;
                } brecord;
            };
        };
        DECIMAL decVal;
    };
} VARIANT;

typedef struct DISPPARAMS {
    VARIANT* rgvarg;
    DISPID* rgdispidNamedArgs;
    UINT cArgs;
    UINT cNamedArgs;
} DISPPARAMS;

typedef struct EXCEPINFO {
    WORD wCode;
    WORD wReserved;
    BSTR bstrSource;
    BSTR bstrDescription;
    BSTR bstrHelpFile;
    DWORD dwHelpContext;
    void* pvReserved;
    HRESULT (*pfnDeferredFillIn)(struct EXCEPINFO*);
    HRESULT scode;
} EXCEPINFO;

typedef struct IUnknownVtbl {
    HRESULT (*QueryInterface)(IUnknown* This, const IID* riid, void** ppv);
    ULONG (*AddRef)(IUnknown* This);
    ULONG (*Release)(IUnknown* This);
} IUnknownVtbl;
struct IUnknown {
    const IUnknownVtbl* lpVtbl;
};

typedef struct IClassFactory IClassFactory;
typedef struct IClassFactoryVtbl {
    HRESULT (*QueryInterface)(IClassFactory* This, const IID* riid, void** ppv);
    ULONG (*AddRef)(IClassFactory* This);
    ULONG (*Release)(IClassFactory* This);
    HRESULT (*CreateInstance)(IClassFactory* This, IUnknown* outer, const IID* riid, void** ppv);
    HRESULT (*LockServer)(IClassFactory* This, BOOL lock);
} IClassFactoryVtbl;
struct IClassFactory {
    const IClassFactoryVtbl* lpVtbl;
};

typedef struct IDispatchVtbl {
    HRESULT (*QueryInterface)(IDispatch* This, const IID* riid, void** ppv);
    ULONG (*AddRef)(IDispatch* This);
    ULONG (*Release)(IDispatch* This);
    HRESULT (*GetTypeInfoCount)(IDispatch* This, UINT* count);
    HRESULT (*GetTypeInfo)(IDispatch* This, UINT index, LCID lcid, void** typeInfo);
    /* riid (IID_NULL), names, count, lcid, dispIds */
    HRESULT (*GetIDsOfNames)(IDispatch* This, const IID*, OLECHAR**, UINT, LCID, DISPID*);
    /* dispId, riid (IID_NULL), lcid, flags, params, result, excepInfo, argErr */
    HRESULT (*Invoke)(IDispatch* This, DISPID, const IID*, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*);
} IDispatchVtbl;
struct IDispatch {
    const IDispatchVtbl* lpVtbl;
};

typedef struct IErrorInfo IErrorInfo;
typedef struct IErrorInfoVtbl {
    HRESULT (*QueryInterface)(IErrorInfo* This, const IID* riid, void** ppv);
    ULONG (*AddRef)(IErrorInfo* This);
    ULONG (*Release)(IErrorInfo* This);
    HRESULT (*GetGUID)(IErrorInfo* This, GUID* guid);
    HRESULT (*GetSource)(IErrorInfo* This, BSTR* source);
    HRESULT (*GetDescription)(IErrorInfo* This, BSTR* description);
    HRESULT (*GetHelpFile)(IErrorInfo* This, BSTR* helpFile);
    HRESULT (*GetHelpContext)(IErrorInfo* This, DWORD* helpContext);
} IErrorInfoVtbl;
struct IErrorInfo {
    const IErrorInfoVtbl* lpVtbl;
};

/* The icon class's dual interface: IDispatch, then GetIcon. The picture is an IPictureDisp, which
   this client only holds and compares, so it is seen as an IDispatch. */
typedef struct MorvathIcon MorvathIcon;
typedef struct MorvathIconVtbl {
    HRESULT (*QueryInterface)(MorvathIcon* This, const IID* riid, void** ppv);
    ULONG (*AddRef)(MorvathIcon* This);
    ULONG (*Release)(MorvathIcon* This);
    HRESULT (*GetTypeInfoCount)(MorvathIcon* This, UINT* count);
    HRESULT (*GetTypeInfo)(MorvathIcon* This, UINT index, LCID lcid, void** typeInfo);
    /* riid (IID_NULL), names, count, lcid, dispIds */
    HRESULT (*GetIDsOfNames)(MorvathIcon* This, const IID*, OLECHAR**, UINT, LCID, DISPID*);
    /* dispId, riid (IID_NULL), lcid, flags, params, result, excepInfo, argErr */
    HRESULT (*Invoke)(MorvathIcon* This, DISPID, const IID*, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*);
    HRESULT (*GetIcon)(MorvathIcon* This, short Index, IDispatch** picture);
} MorvathIconVtbl;
struct MorvathIcon {
    const MorvathIconVtbl* lpVtbl;
};

/* The runtime's API, by the names a C client knows. */
HRESULT CLSIDFromProgID(const OLECHAR* progId, CLSID* clsid);
HRESULT ProgIDFromCLSID(const CLSID* clsid, OLECHAR** progId);
HRESULT CoGetClassObject(const CLSID* clsid, DWORD clsctx, void* reserved, const IID* riid, void** ppv);
HRESULT CoCreateInstance(const CLSID* clsid, IUnknown* outer, DWORD clsctx, const IID* riid, void** ppv);
int StringFromGUID2(const GUID* guid, OLECHAR* buffer, int cchMax);
void CoTaskMemFree(void* pv);
BSTR SysAllocString(const OLECHAR* text);
UINT SysStringLen(BSTR text);
void SysFreeString(BSTR text);
void VariantInit(VARIANT* v);
HRESULT VariantClear(VARIANT* v);
HRESULT GetErrorInfo(ULONG reserved, IErrorInfo** errorInfo);
/* The runtime's own interface identifiers, so the client compares against the same values. */
extern const IID IID_IClassFactory;
extern const IID IID_IDispatch;
extern const IID IID_IErrorInfo;

static const IID IID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
static const IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
static const IID IID_MorvathIcon = {0x686261C5, 0xA032, 0x474A, {0x8A, 0xB3, 0x6E, 0x1B, 0xB2, 0xED, 0xD6, 0xA5}};
static const DISPID DISPID_GetIcon = 0x60030000;

static const char expectedDescription[] = "Index 0 is out of range: the icons are numbered 1 to 111.";

static int failures = 0;

static void check(int ok, const char* what)
{
    if (!ok) {
        ++failures;
        fprintf(stderr, "cclient: %s\n", what);
    }
}

static void printHr(const char* name, HRESULT hr, HRESULT expected)
{
    printf("%s=0x%08X\n", name, (unsigned)hr);
    check(hr == expected, name);
}

/* UTF-16 (a BSTR or a string of the runtime) as UTF-8 into out; unpaired surrogates become U+FFFD. */
static void toUtf8(const OLECHAR* text, size_t length, char* out, size_t size)
{
    size_t at = 0;
    for (size_t i = 0; i < length && at + 5 < size; ++i) {
        uint32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < length && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (uint32_t)(text[++i] - 0xDC00);
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        if (c < 0x80) {
            out[at++] = (char)c;
        } else if (c < 0x800) {
            out[at++] = (char)(0xC0 | (c >> 6));
            out[at++] = (char)(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out[at++] = (char)(0xE0 | (c >> 12));
            out[at++] = (char)(0x80 | ((c >> 6) & 0x3F));
            out[at++] = (char)(0x80 | (c & 0x3F));
        } else {
            out[at++] = (char)(0xF0 | (c >> 18));
            out[at++] = (char)(0x80 | ((c >> 12) & 0x3F));
            out[at++] = (char)(0x80 | ((c >> 6) & 0x3F));
            out[at++] = (char)(0x80 | (c & 0x3F));
        }
    }
    out[at] = '\0';
}

static size_t length16(const OLECHAR* text)
{
    size_t n = 0;
    while (text != NULL && text[n] != 0) {
        ++n;
    }
    return n;
}

static void printGuid(const char* name, const GUID* guid)
{
    OLECHAR text[40];
    char utf8[64];
    const int written = StringFromGUID2(guid, text, 40);
    check(written == 39, "StringFromGUID2 writes 38 characters and the terminator");
    toUtf8(text, written > 0 ? (size_t)written - 1 : 0, utf8, sizeof utf8);
    printf("%s=%s\n", name, utf8);
}

/* The text of a BSTR the caller owns, printed and freed. */
static void printBstr(const char* name, BSTR text, char* utf8, size_t size)
{
    toUtf8(text, SysStringLen(text), utf8, size);
    printf("%s=%s\n", name, utf8);
    SysFreeString(text);
}

/* What every C compiler lays out must match the runtime's C++ structs; the test compares. */
static void printLayout(void)
{
    printf("layout.GUID=%zu\n", sizeof(GUID));
    printf("layout.DECIMAL=%zu\n", sizeof(DECIMAL));
    printf("layout.VARIANT=%zu\n", sizeof(VARIANT));
    printf("layout.VARIANT.lVal=%zu\n", offsetof(VARIANT, lVal));
    printf("layout.VARIANT.decVal=%zu\n", offsetof(VARIANT, decVal));
    printf("layout.DISPPARAMS=%zu\n", sizeof(DISPPARAMS));
    printf("layout.DISPPARAMS.cArgs=%zu\n", offsetof(DISPPARAMS, cArgs));
    printf("layout.EXCEPINFO=%zu\n", sizeof(EXCEPINFO));
    printf("layout.EXCEPINFO.bstrDescription=%zu\n", offsetof(EXCEPINFO, bstrDescription));
    printf("layout.EXCEPINFO.scode=%zu\n", offsetof(EXCEPINFO, scode));
}

/* The library whose code answers through this vtable slot, as the runtime loaded it, and its
   DllCanUnloadNow; NULL when the slot's code is not in a library that exports one. */
typedef HRESULT (*CanUnloadNowFunction)(void);
static CanUnloadNowFunction canUnloadNowOf(HRESULT (*slot)(MorvathIcon*, short, IDispatch**))
{
    /* A function pointer becomes an address by its bytes: C has no conversion between the two. */
    void* address = NULL;
    memcpy(&address, &slot, sizeof address);
    Dl_info info;
    if (dladdr(address, &info) == 0 || info.dli_fname == NULL) {
        return NULL;
    }
    printf("library=%s\n", info.dli_fname);
    void* handle = dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
    if (handle == NULL) {
        return NULL;
    }
    void* symbol = dlsym(handle, "DllCanUnloadNow");
    /* The runtime loaded the library never to unload it; this only drops the handle just taken. */
    dlclose(handle);
    CanUnloadNowFunction function = NULL;
    memcpy(&function, &symbol, sizeof function);
    return function;
}

/* GetIcon by the vtable, by Invoke (an index given as VT_I2) and by a bad index. The picture of
   the vtable call is handed back through *picture. */
static void callGetIcon(MorvathIcon* icon, IDispatch** picture)
{
    printHr("vtable.hr", icon->lpVtbl->GetIcon(icon, 1, picture), S_OK);
    check(*picture != NULL, "GetIcon(1) gives a picture");

    IDispatch* dispatch = NULL;
    printHr("dispatch.query", icon->lpVtbl->QueryInterface(icon, &IID_IDispatch, (void**)&dispatch), S_OK);
    if (dispatch == NULL) {
        return;
    }
    OLECHAR name[] = u"GetIcon";
    OLECHAR* names[] = {name};
    DISPID id = 0;
    printHr("names.hr", dispatch->lpVtbl->GetIDsOfNames(dispatch, &IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id), S_OK);
    printf("names.dispid=0x%08X\n", (unsigned)id);
    check(id == DISPID_GetIcon, "GetIDsOfNames finds GetIcon");

    VARIANT index;
    VariantInit(&index);
    index.vt = VT_I2;
    index.iVal = 1;
    DISPPARAMS params = {&index, NULL, 1, 0};
    VARIANT result;
    VariantInit(&result);
    EXCEPINFO excepInfo;
    memset(&excepInfo, 0, sizeof excepInfo);
    UINT argErr = 0;
    printHr("invoke.hr",
            dispatch->lpVtbl->Invoke(dispatch, DISPID_GetIcon, &IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params,
                                     &result, &excepInfo, &argErr),
            S_OK);
    printf("invoke.vt=%u\n", (unsigned)result.vt);
    check(result.vt == VT_DISPATCH, "Invoke returns the picture as VT_DISPATCH");
    const int same = result.vt == VT_DISPATCH && result.pdispVal == *picture;
    printf("invoke.samepicture=%d\n", same);
    check(same, "Invoke and the vtable hand out the same picture");
    printHr("invoke.clear", VariantClear(&result), S_OK);
    dispatch->lpVtbl->Release(dispatch);

    IDispatch* none = (IDispatch*)&index; /* anything but NULL: a failed call must clear it */
    printHr("badindex.hr", icon->lpVtbl->GetIcon(icon, 0, &none), DISP_E_BADINDEX);
    printf("badindex.picture=%s\n", none == NULL ? "null" : "set");
    check(none == NULL, "a failed GetIcon leaves no picture");
}

/* The error information GetIcon(0) left on this thread; taking it clears the slot. */
static void readErrorInfo(void)
{
    IErrorInfo* error = NULL;
    printHr("errorinfo.hr", GetErrorInfo(0, &error), S_OK);
    if (error == NULL) {
        check(0, "GetIcon(0) leaves error information");
        return;
    }
    char text[256];
    BSTR description = NULL;
    printHr("errorinfo.description.hr", error->lpVtbl->GetDescription(error, &description), S_OK);
    printBstr("errorinfo.description", description, text, sizeof text);
    check(strcmp(text, expectedDescription) == 0, "the description names the index and the range");
    BSTR source = NULL;
    printHr("errorinfo.source.hr", error->lpVtbl->GetSource(error, &source), S_OK);
    printBstr("errorinfo.source", source, text, sizeof text);
    GUID guid;
    printHr("errorinfo.guid.hr", error->lpVtbl->GetGUID(error, &guid), S_OK);
    printGuid("errorinfo.guid", &guid);
    check(memcmp(&guid, &IID_MorvathIcon, sizeof guid) == 0, "the error names the icon interface");
    error->lpVtbl->Release(error);

    IErrorInfo* again = NULL;
    printHr("errorinfo.again", GetErrorInfo(0, &again), S_FALSE);
    check(again == NULL, "the error is handed out once");
}

/* A second object through the class object, as a client that makes many would. */
static void createThroughFactory(const CLSID* clsid)
{
    IClassFactory* factory = NULL;
    printHr("factory.hr", CoGetClassObject(clsid, CLSCTX_INPROC_SERVER, NULL, &IID_IClassFactory, (void**)&factory),
            S_OK);
    if (factory == NULL) {
        return;
    }
    IUnknown* object = NULL;
    printHr("factory.create", factory->lpVtbl->CreateInstance(factory, NULL, &IID_IUnknown, (void**)&object), S_OK);
    if (object != NULL) {
        MorvathIcon* icon = NULL;
        printHr("factory.query", object->lpVtbl->QueryInterface(object, &IID_MorvathIcon, (void**)&icon), S_OK);
        if (icon != NULL) {
            icon->lpVtbl->Release(icon);
        }
        object->lpVtbl->Release(object);
    }
    factory->lpVtbl->Release(factory);
}

int main(void)
{
    printLayout();

    CLSID clsid;
    printHr("progid.hr", CLSIDFromProgID(u"SarvennaIcon.MorvathIcon", &clsid), S_OK);
    printGuid("clsid", &clsid);
    OLECHAR* progId = NULL;
    printHr("progid.back.hr", ProgIDFromCLSID(&clsid, &progId), S_OK);
    char text[256];
    toUtf8(progId, length16(progId), text, sizeof text);
    printf("progid.back=%s\n", text);
    CoTaskMemFree(progId);

    MorvathIcon* icon = NULL;
    printHr("create.hr", CoCreateInstance(&clsid, NULL, CLSCTX_INPROC_SERVER, &IID_MorvathIcon, (void**)&icon), S_OK);
    if (icon == NULL) {
        printf("result=failed\n");
        return 1;
    }
    const CanUnloadNowFunction canUnloadNow = canUnloadNowOf(icon->lpVtbl->GetIcon);
    check(canUnloadNow != NULL, "the icon library is loaded and exports DllCanUnloadNow");

    IDispatch* picture = NULL;
    callGetIcon(icon, &picture);
    readErrorInfo();
    createThroughFactory(&clsid);

    if (canUnloadNow != NULL) {
        printHr("unload.alive", canUnloadNow(), S_FALSE);
    }
    if (picture != NULL) {
        picture->lpVtbl->Release(picture);
    }
    icon->lpVtbl->Release(icon);
    if (canUnloadNow != NULL) {
        printHr("unload.released", canUnloadNow(), S_OK);
    }

    printf("result=%s\n", failures == 0 ? "ok" : "failed");
    return failures == 0 ? 0 : 1;
}
