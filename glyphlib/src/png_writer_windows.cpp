// PNG through the Windows Imaging Component, part of Windows itself: the
// library needs no image DLL of its own.
#include <wincodec.h>
#include <windows.h>

#include <string>

#include "png_writer.h"

namespace glyphlib {
namespace {

// Owns one COM reference and releases it at scope end, so each early return in Encode cleans up. A
// copy would release the same reference twice.
template <typename T>
class ComPtr {
 public:
  ComPtr() = default;
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;
  ~ComPtr() {
    if (pointer_ != nullptr) pointer_->Release();
  }
  // For calls that store an already counted reference. A pointer held before is not released, so
  // pass only an empty one.
  T** Out() { return &pointer_; }
  T* operator->() const { return pointer_; }
  T* get() const { return pointer_; }

 private:
  T* pointer_ = nullptr;
};

// COM for this thread for the length of one call; a host that already chose
// another apartment keeps it.
class ComScope {
 public:
  ComScope() : result_(CoInitializeEx(nullptr, COINIT_MULTITHREADED)) {}
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;
  ~ComScope() {
    // S_FALSE, for COM already initialised on this thread, also succeeds and needs its matching
    // call; a refused apartment change fails and must not be balanced.
    if (SUCCEEDED(result_)) CoUninitialize();
  }

 private:
  HRESULT result_;
};

bool Encode(const std::wstring& path, int width, int height, const uint8_t* pixels, bool& created) {
  ComPtr<IWICImagingFactory> factory;
  if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                              IID_IWICImagingFactory, reinterpret_cast<void**>(factory.Out())))) {
    return false;
  }
  ComPtr<IWICStream> stream;
  if (FAILED(factory->CreateStream(stream.Out())) ||
      FAILED(stream->InitializeFromFilename(path.c_str(), GENERIC_WRITE))) {
    return false;
  }
  // From here the file is open for writing, so a later failure leaves something to delete.
  created = true;
  ComPtr<IWICBitmapEncoder> encoder;
  if (FAILED(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, encoder.Out())) ||
      FAILED(encoder->Initialize(stream.get(), WICBitmapEncoderNoCache))) {
    return false;
  }
  ComPtr<IWICBitmapFrameEncode> frame;
  ComPtr<IPropertyBag2> options;
  if (FAILED(encoder->CreateNewFrame(frame.Out(), options.Out())) ||
      FAILED(frame->Initialize(options.get())) ||
      FAILED(frame->SetSize(static_cast<UINT>(width), static_cast<UINT>(height)))) {
    return false;
  }
  // SetPixelFormat may write back another format it prefers; the one-byte grey rows would not
  // match that, so it counts as failure.
  WICPixelFormatGUID format = GUID_WICPixelFormat8bppGray;
  if (FAILED(frame->SetPixelFormat(&format)) || format != GUID_WICPixelFormat8bppGray) {
    return false;
  }
  // Rows have no padding: 100 by 24 pixels give a stride of 100 and 2400 bytes.
  const UINT stride = static_cast<UINT>(width);
  const UINT bytes = stride * static_cast<UINT>(height);
  // The frame must be committed before the encoder.
  return SUCCEEDED(frame->WritePixels(static_cast<UINT>(height), stride, bytes,
                                      const_cast<BYTE*>(pixels))) &&
         SUCCEEDED(frame->Commit()) && SUCCEEDED(encoder->Commit());
}

}  // namespace

bool WriteGreyPng(std::u16string_view file_name, int width, int height, const uint8_t* pixels) {
  const std::wstring path(file_name.begin(), file_name.end());
  bool written = false;
  bool created = false;
  {
    // Encode's pointers are released on its return, before this scope leaves COM and before the
    // file is deleted.
    ComScope com;
    written = Encode(path, width, height, pixels, created);
  }
  if (!written && created) DeleteFileW(path.c_str());
  return written;
}

}  // namespace glyphlib
