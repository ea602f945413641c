#include "ztv_resources.h"

#include <QtCore/qglobal.h>

// Static libraries need the explicit call: nothing else would keep their resources in the program.
void ztvInitResources()
{
    Q_INIT_RESOURCE(interface);
    Q_INIT_RESOURCE(interface_built);
    Q_INIT_RESOURCE(themes);
    Q_INIT_RESOURCE(themes_built);
}
