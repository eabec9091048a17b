#include "QueueEditTableViewController.h"

// The editor's fields come with the editor itself.
void QueueEditTableViewController::clearFields() {}
void QueueEditTableViewController::initFields() {}
