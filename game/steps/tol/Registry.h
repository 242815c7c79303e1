#pragma once
// Binds the treatment screen's tool and target classes to their art symbols.
namespace rt::art {
class Library;
}
namespace game::steps {
void registerTreatmentClasses(rt::art::Library& lib);
}
