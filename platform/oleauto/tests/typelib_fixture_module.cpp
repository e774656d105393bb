// A module that has a type library, as a component does: it hands the library out through
// DllGetTypeLibrary, which LoadTypeLib and LoadRegTypeLib call.
#include "oleauto/type_library.h"
#include "typelib_fixture.h"

LUMEN_EXPORT HRESULT DllGetTypeLibrary(ITypeLib** lib) {
  lumen::TypeLibraryDescription library;
  library.libid = typelib_fixture::kLibId;
  library.name = typelib_fixture::kName;
  library.help = "Fixture 1.0 Type Library";
  lumen::InterfaceDescription face;
  face.iid = typelib_fixture::kInterfaceId;
  face.name = "IFixture";
  face.flags = TYPEFLAG_FDISPATCHABLE | TYPEFLAG_FDUAL;
  face.members.push_back(lumen::EventMember("Ping", 1));
  library.interfaces.push_back(face);
  lumen::CoClassDescription coclass;
  coclass.clsid = typelib_fixture::kClassId;
  coclass.name = "Fixture";
  coclass.interfaces.push_back({typelib_fixture::kInterfaceId, IMPLTYPEFLAG_FDEFAULT});
  library.coclasses.push_back(coclass);
  return lumen::CreateTypeLibrary(library, lib);
}
