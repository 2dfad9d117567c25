/*
 * A COM data object that offers a list of paths in one format only, CF_HDROP in global memory, so
 * that a shell extension's Initialize can read the selection as a file drop. AddRef and Release
 * count its references, and Release deletes the object at zero. GetData checks each request with
 * QueryGetData and then builds a new block from the stored paths.
 */
#include "shellext/launcher/drop_data_object.h"

#include <new>

#include "shellext/com/drop_files.h"

namespace kb::shellhost {

// Allocation failure or any exception from copying the paths yields nullptr instead of escaping a
// noexcept function, so callers must check the result.
DropDataObject* DropDataObject::Create(const std::vector<std::string>& paths) noexcept {
    try {
        return new DropDataObject(paths);
    } catch (...) {
        return nullptr;
    }
}

HRESULT DropDataObject::QueryInterface(REFIID riid, void** ppv) noexcept {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    // Only IUnknown and IDataObject are answered, and both get the same IDataObject pointer.
    if (!IsEqualGUID(riid, IID_IUnknown) && !IsEqualGUID(riid, IID_IDataObject))
        return E_NOINTERFACE;
    *ppv = static_cast<IDataObject*>(this);
    AddRef();
    return S_OK;
}

ULONG DropDataObject::AddRef() noexcept { return ++refs_; }

ULONG DropDataObject::Release() noexcept {
    const ULONG left = --refs_;
    // The count is copied to `left` before a possible delete, so no member is touched after the
    // object is gone.
    if (left == 0) delete this;
    return left;
}

HRESULT DropDataObject::QueryGetData(FORMATETC* format) noexcept {
    if (!format) return E_INVALIDARG;
    // tymed is a bit mask, so a request that allows HGLOBAL among other media is still accepted.
    const bool ours = format->cfFormat == CF_HDROP && format->dwAspect == DVASPECT_CONTENT &&
                      (format->tymed & TYMED_HGLOBAL);
    return ours ? S_OK : DV_E_FORMATETC;
}

HRESULT DropDataObject::GetData(FORMATETC* format, STGMEDIUM* medium) noexcept {
    if (!medium) return E_INVALIDARG;
    const HRESULT hr = QueryGetData(format);
    if (FAILED(hr)) return hr;
    // Each call builds a fresh block. Because pUnkForRelease is null, the receiver owns the block
    // and frees it.
    HGLOBAL block = MakeDropFiles(paths_);
    if (!block) return E_OUTOFMEMORY;
    *medium = STGMEDIUM{TYMED_HGLOBAL, block, nullptr};
    return S_OK;
}

HRESULT DropDataObject::GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) noexcept {
    // Only clears the output's target-device pointer and reports the method as not implemented.
    if (out) out->ptd = nullptr;
    return E_NOTIMPL;
}

}  // namespace kb::shellhost
