// The display-free core of the program; its parts live in the files beside this one.
namespace fw::model {
int coreVersion() { return 5; }
}  // namespace fw::model
